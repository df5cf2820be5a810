#pragma once
// ClipPlayer: plays one clip on a node tree, shared by Animation and the Animator's own
// states. Starting a clip with a fade records the current pose of every node the clip
// moves and blends from that pose to the clip over the fade time (the clip itself runs
// meanwhile); after the fade the clip alone sets the pose. Field tracks do not blend: they
// take the clip's values at once.
#include "engine/anim/AnimClip.h"
#include "engine/core/Ref.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Node;
class Component;
struct FieldInfo;

class ClipPlayer {
public:
    // Starts a clip from its beginning on the tree under root. Unresolved track nodes, components
    // and fields are logged once per player and problem, naming `owner` (e.g. "Animation on /Sheep").
    void start(std::shared_ptr<const AnimClip> clip, Node& root, double fade_seconds, const std::string& owner);
    void stop();

    // Moves time on (a clip started since the last advance stays at its start once).
    // Fade times are floats in the scene files: a fade within a microsecond of its end is over.
    void advance(double dt);
    // Writes the pose of the current time to the nodes and fields.
    void apply();

    const AnimClip* clip() const { return clip_.get(); }
    double time() const { return time_; }
    bool fading() const { return clip_ && fade_ > 0.0 && fade_time_ + 1e-6 < fade_; }
    // A clip that does not loop has reached its end (it holds its last pose).
    bool finished() const { return clip_ && !clip_->loop && time_ >= clip_->length; }

private:
    struct Binding {
        const AnimTrack* track = nullptr;
        Ref<Node> node;
        glm::vec3 from_position{0.0f};
        glm::quat from_rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 from_scale{1.0f};
        Ref<Component> component;
        const FieldInfo* field = nullptr;
        bool field_failed = false;
    };
    void apply_field(Binding& b, float t);
    // Logs a problem once per player.
    void report(const std::string& line);

    std::shared_ptr<const AnimClip> clip_;
    std::vector<Binding> bindings_;
    std::string owner_;
    std::set<std::string> reported_;
    double time_ = 0.0;
    double fade_ = 0.0;
    double fade_time_ = 0.0;
    bool fresh_ = false;
};

}  // namespace engine
