/*
 * Keeps lists of the enabled Animator and Animation components and drives both on each present.
 * Animators run first, so a clip started by a state is posed by its Animation in the same frame. A
 * component's system_ pointer mirrors its membership: add and remove test it, and present skips
 * entries whose pointer was cleared during the pass.
 */
#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace engine {

// Clears the back pointers, so a component that outlives the system does not call remove on it.
AnimationSystem::~AnimationSystem() {
    for (Animation* a : animations_) a->system_ = nullptr;
    for (Animator* a : animators_) a->system_ = nullptr;
}

void AnimationSystem::present() {
    const Engine* e = Engine::current_or_null();
    const double scaled = e ? e->delta_time() : 0.0;
    const double unscaled = e ? e->unscaled_delta_time() : 0.0;
    // Copies: posing may set component fields, which must not disturb the iteration.
    const std::vector<Animator*> animators = animators_;
    for (Animator* a : animators)
        if (a->system_ == this) a->evaluate(a->unscaled_time ? unscaled : scaled);
    const std::vector<Animation*> animations = animations_;
    for (Animation* a : animations)
        if (a->system_ == this) a->step(a->unscaled_time ? unscaled : scaled);
}

void AnimationSystem::add(Animation& a) {
    if (a.system_ == this) return;
    a.system_ = this;
    animations_.push_back(&a);
}

void AnimationSystem::remove(Animation& a) {
    if (a.system_ != this) return;
    a.system_ = nullptr;
    std::erase(animations_, &a);
}

void AnimationSystem::add(Animator& a) {
    if (a.system_ == this) return;
    a.system_ = this;
    animators_.push_back(&a);
}

void AnimationSystem::remove(Animator& a) {
    if (a.system_ != this) return;
    a.system_ = nullptr;
    std::erase(animators_, &a);
}

}  // namespace engine
