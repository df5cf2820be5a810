#pragma once
// AnimationSystem: each frame (after the scripts' late updates, before audio and rendering)
// evaluates the animators, then moves every playing Animation on and poses its nodes.
#include "engine/core/System.h"

#include <cstddef>
#include <vector>

namespace engine {

class Animation;
class Animator;

class AnimationSystem : public System {
public:
    AnimationSystem() = default;
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    int order() const override { return 10; }
    void present() override;

    std::size_t animation_count() const { return animations_.size(); }
    std::size_t animator_count() const { return animators_.size(); }

    // Used by the components while they are enabled on an active node.
    void add(Animation& a);
    void remove(Animation& a);
    void add(Animator& a);
    void remove(Animator& a);

private:
    std::vector<Animation*> animations_;
    std::vector<Animator*> animators_;
};

}  // namespace engine
