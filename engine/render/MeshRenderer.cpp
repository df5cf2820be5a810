/*
 * Joins a mesh component to the render scene while it is enabled, and turns its mesh name into a
 * kind, keeping the last answer until the name changes.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderScene.h"

#include <functional>

namespace engine {

// The scene holds plain pointers, so a component still in it must leave before its memory goes.
MeshRenderer::~MeshRenderer() {
    if (scene_) scene_->remove(*this);
}

void MeshRenderer::on_enable() {
    if (Engine* e = node().engine()) RenderScene::of(*e).add(*this);
    kind();  // reports an unknown mesh name as soon as the mesh appears
}

void MeshRenderer::on_disable() {
    if (scene_) scene_->remove(*this);
}

std::optional<MeshKind> MeshRenderer::kind() const {
    const auto hash = [this] { return static_cast<std::uint32_t>(std::hash<std::string>{}(mesh)); };
    // The flag covers the first call, when no kind is stored yet. Changing "box" to "cone" fails
    // the name comparison and resolves again.
    const bool same = resolved_once_ && (kind_ ? mesh == mesh_kind_name(*kind_) : unknown_hash_ == hash());
    if (!same) {
        resolved_once_ = true;
        kind_ = mesh_kind_from_name(mesh);
        if (!kind_) {
            unknown_hash_ = hash();
            Log::errorf("MeshRenderer on {}: unknown mesh \"{}\" (box, cylinder, sphere, capsule, plane, cone, wheel)",
                        node().path(), mesh);
        }
    }
    return kind_;
}

AT_REGISTER(MeshRenderer, s) {
    s.field("mesh", &MeshRenderer::mesh);
    s.field("color", &MeshRenderer::color);
    s.field("cast_shadows", &MeshRenderer::cast_shadows);
    s.field("surface", &MeshRenderer::surface);
}

}  // namespace engine
