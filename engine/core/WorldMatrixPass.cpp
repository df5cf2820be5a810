// World matrices: one node's worked out from its local values and its parent's (on demand, or
// for a node whose parent moved too), and the pass over the nodes moved in a frame that the
// renderer runs before drawing. Every path does the same arithmetic in the same order, so the
// bits do not depend on which one ran (this file is built without fusing a multiply and an
// add into one rounding).
#include "engine/core/Node.h"

#include <glm/gtc/quaternion.hpp>

// The sixteen-lane path: about a fifth less time for a frame of 5,000 nodes (bench_core's
// BM_Frame5000NodesTurnAndWorldMatrices) on processors with AVX-512.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define AT_WIDE_COMPOSE 1
#include <immintrin.h>
#endif

namespace engine {
namespace {

// The identity, with sixteen floats readable from its start as from a node's world matrix
// (the wide path loads a whole 64-byte line and drops the last four).
struct PaddedIdentity {
    glm::mat4x3 matrix{1.0f};
    float padding[4] = {0, 0, 0, 0};
};
const PaddedIdentity kPaddedIdentity;
const glm::mat4x3& kIdentity = kPaddedIdentity.matrix;

// world = parent * local, with local = translation * rotation * scale. The local matrix is
// affine, so its last row adds only the parent's offset, and the result stays affine. With
// R[row][column] times scale[column], the local rotation part is
//   diag = (R00, R11, R22), plus = (R02, R10, R21), minus = (R20, R01, R12).
void compose_world(const glm::quat& q, const glm::vec3& position, const glm::vec3& s, const glm::mat4x3& parent,
                   glm::mat4x3& out) {
    const glm::vec4 q2 = glm::vec4(q.x, q.y, q.z, q.w) + glm::vec4(q.x, q.y, q.z, q.w);
    const float xx = q.x * q2.x, yy = q.y * q2.y, zz = q.z * q2.z;
    const float xz = q.x * q2.z, xy = q.x * q2.y, yz = q.y * q2.z;
    const float wy = q.w * q2.y, wz = q.w * q2.z, wx = q.w * q2.x;
    const glm::vec3 diag((1.0f - yy - zz) * s.x, (1.0f - xx - zz) * s.y, (1.0f - xx - yy) * s.z);
    const glm::vec3 plus((xz + wy) * s.z, (xy + wz) * s.x, (yz + wx) * s.y);
    const glm::vec3 minus((xz - wy) * s.x, (xy - wz) * s.y, (yz - wx) * s.z);
    // Column c: the parent's first three columns weighted by local column c.
    const glm::vec3 p0 = parent[0], p1 = parent[1], p2 = parent[2], p3 = parent[3];
    out[0] = p0 * diag.x + p1 * plus.y + p2 * minus.x;
    out[1] = p0 * minus.y + p1 * diag.y + p2 * plus.z;
    out[2] = p0 * plus.x + p1 * minus.z + p2 * diag.z;
    out[3] = p0 * position.x + p1 * position.y + p2 * position.z + p3;
}

#ifdef AT_WIDE_COMPOSE
// The zero-masked forms with every lane kept: the plain ones start from an unset register,
// which GCC's warnings take for a fault.
constexpr __mmask16 kAllLanes = 0xFFFF;
__attribute__((target("avx512f"))) inline __m512 broadcast4(const float* p) {
    return _mm512_maskz_broadcast_f32x4(kAllLanes, _mm_loadu_ps(p));
}
__attribute__((target("avx512f"))) inline __m512 permute(__m512 v, __m512i index) {
    return _mm512_maskz_permutexvar_ps(kAllLanes, index, v);
}
__attribute__((target("avx512f"))) inline __m512 permute_in_groups(__m512 v, __m512i index) {
    return _mm512_maskz_permutevar_ps(kAllLanes, v, index);
}
// compose_world on the whole matrix at once, in sixteen lanes, for processors that have them.
// The same arithmetic in the same order, so the same bits; negating and adding -0 are exact.
__attribute__((target("avx512f"), always_inline)) inline void compose_world_wide(const glm::quat& rotation,
                                                                  const glm::vec3& position,
                                                                  const glm::vec3& scale, const glm::mat4x3& parent,
                                                                  glm::mat4x3& out) {
    // Lanes 0-3 become diag, 4-7 plus, 8-11 minus, 12-15 the offset: each lane is
    // (k + u1 * v1 + u2 * v2) * s with u, v taken from q, -q and 2q.
    const __m512 q = broadcast4(&rotation.x);
    const __m512 q2 = _mm512_add_ps(q, q);
    const __m512 minus_q =
        _mm512_castsi512_ps(_mm512_xor_si512(_mm512_castps_si512(q), _mm512_set1_epi32(INT32_MIN)));
    // Indices into (q, -q): x y z w are 0 1 2 3 in every group of q, 16 17 18 19 of -q.
    const __m512 u1 = _mm512_permutex2var_ps(q, _mm512_setr_epi32(17, 16, 16, 16, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0), minus_q);
    const __m512 v1 = permute_in_groups(q2, _mm512_setr_epi32(1, 0, 0, 0, 2, 1, 2, 0, 2, 1, 2, 0, 0, 0, 0, 0));
    const __m512 u2 = _mm512_permutex2var_ps(q, _mm512_setr_epi32(18, 18, 17, 16, 3, 3, 3, 3, 19, 19, 19, 19, 0, 0, 0, 0), minus_q);
    const __m512 v2 = permute_in_groups(q2, _mm512_setr_epi32(2, 2, 1, 0, 1, 2, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0));
    const __m512 k = _mm512_setr_ps(1, 1, 1, 0, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, 0, 0, 0, 0);
    // The scale's padding lane is never picked.
    const __m512 s = permute_in_groups(broadcast4(&scale.x),
                                          _mm512_setr_epi32(0, 1, 2, 0, 2, 0, 1, 0, 0, 1, 2, 0, 0, 0, 0, 0));
    __m512 parts = _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(k, _mm512_mul_ps(u1, v1)), _mm512_mul_ps(u2, v2)), s);
    parts = _mm512_mask_broadcast_f32x4(parts, 0xF000, _mm_loadu_ps(&position.x));
    // Row r of the local matrix, each entry four times: the weights of parent column r.
    const __m512 row0 = permute(parts, _mm512_setr_epi32(0, 0, 0, 0, 9, 9, 9, 9, 4, 4, 4, 4, 12, 12, 12, 12));
    const __m512 row1 = permute(parts, _mm512_setr_epi32(5, 5, 5, 5, 1, 1, 1, 1, 10, 10, 10, 10, 13, 13, 13, 13));
    const __m512 row2 = permute(parts, _mm512_setr_epi32(8, 8, 8, 8, 6, 6, 6, 6, 2, 2, 2, 2, 14, 14, 14, 14));
    // The parent's twelve floats and what follows them in its node (never used): each column
    // in every group of four lanes, the fourth lane 0.
    const __m512 pw = _mm512_loadu_ps(&parent[0][0]);
    constexpr __mmask16 kThree = 0x7777;
    const __m512 p0 = _mm512_maskz_permutexvar_ps(kThree, _mm512_setr_epi32(0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0, 0, 1, 2, 0), pw);
    const __m512 p1 = _mm512_maskz_permutexvar_ps(kThree, _mm512_setr_epi32(3, 4, 5, 0, 3, 4, 5, 0, 3, 4, 5, 0, 3, 4, 5, 0), pw);
    const __m512 p2 = _mm512_maskz_permutexvar_ps(kThree, _mm512_setr_epi32(6, 7, 8, 0, 6, 7, 8, 0, 6, 7, 8, 0, 6, 7, 8, 0), pw);
    const __m512 p3 = _mm512_maskz_permutexvar_ps(0x7000, _mm512_setr_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 10, 11, 0), pw);
    __m512 w = _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(p0, row0), _mm512_mul_ps(p1, row1)), _mm512_mul_ps(p2, row2));
    w = _mm512_mask_add_ps(w, 0xF000, w, p3);  // the parent's offset
    // The three rows of each column, packed into the first twelve lanes.
    // (two plain stores: a masked one is slow on some of these processors).
    w = permute(w, _mm512_setr_epi32(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, 0, 0, 0, 0));
    _mm256_storeu_ps(&out[0][0], _mm256_castpd_ps(_mm512_maskz_extractf64x4_pd(0xF, _mm512_castps_pd(w), 0)));
    _mm_storeu_ps(&out[2][2], _mm512_maskz_extractf32x4_ps(0xF, w, 2));
}
#endif

}  // namespace

void Node::refresh_world() const {
    const glm::mat4x3* parent = &kIdentity;
    if (parent_) {
        if (parent_->world_dirty_) parent_->refresh_world();
        parent = &parent_->world_;
    }
    compose_world(local_rotation, local_position, local_scale, *parent, world_);
    world_dirty_ = false;
}

void Node::update_world_subtree() {
    world_matrix();
    for (auto& ch : details_->children)
        if (ch->world_dirty_ || ch->has_children_) ch->update_world_subtree();
}

// The pass over the moved nodes before drawing. Most moved nodes are leaves under a current
// parent: those are worked out in a tight loop; the rest through refresh_world.
struct WorldMatrixPass {
    static void check_layout() {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        // The wide path reads 64 bytes from a parent's world matrix: its 48 and 16 more of the node.
        static_assert(offsetof(Node, world_) + 64 <= sizeof(Node));
#pragma GCC diagnostic pop
    }
    // Takes the node off the list; true when it is a moved leaf under a current parent.
    static bool plain_leaf(Node& n) {
        n.moved_slot_ = -1;
        if (!n.has_children_) return n.world_dirty_ && !(n.parent_ && n.parent_->world_dirty_);
        // Also when the node itself is current: a child that moved may have brought it up to
        // date first, leaving its siblings behind.
        n.update_world_subtree();
        return false;
    }
    static const glm::mat4x3& parent_world(const Node& n) { return n.parent_ ? n.parent_->world_ : kIdentity; }

    // Takes a moved node off the list; true when the caller is to work out its matrix (a moved
    // leaf under a current parent), else does what the node needs itself.
    static bool leaf_to_compose(Node* n) {
        if (!n) return false;
        if (plain_leaf(*n)) return true;
        if (n->world_dirty_) n->refresh_world();  // a leaf whose parent moved too
        return false;
    }

    static void run(MovedNodes& moved) {
        Node* const* nodes = moved.begin();
        const std::size_t count = moved.size();
        for (std::size_t i = 0; i < count; ++i) {
            Node* n = nodes[i];
            if (!leaf_to_compose(n)) continue;
            compose_world(n->local_rotation, n->local_position, n->local_scale, parent_world(*n), n->world_);
            n->world_dirty_ = false;
        }
        moved.clear();
    }
#ifdef AT_WIDE_COMPOSE
    // The same loop with the sixteen-lane arithmetic inlined (its constants stay in registers).
    __attribute__((target("avx512f"))) static void run_wide(MovedNodes& moved) {
        Node* const* nodes = moved.begin();
        const std::size_t count = moved.size();
        for (std::size_t i = 0; i < count; ++i) {
            Node* n = nodes[i];
            if (!leaf_to_compose(n)) continue;
            compose_world_wide(n->local_rotation, n->local_position, n->local_scale, parent_world(*n), n->world_);
            n->world_dirty_ = false;
        }
        moved.clear();
    }
#endif
};

void Node::update_moved_world_matrices(MovedNodes& moved) {
#ifdef AT_WIDE_COMPOSE
    static const bool wide = __builtin_cpu_supports("avx512f");
    if (wide) return WorldMatrixPass::run_wide(moved);
#endif
    WorldMatrixPass::run(moved);
}

}  // namespace engine
