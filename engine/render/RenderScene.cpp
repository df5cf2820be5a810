/*
 * Keeps plain pointers to meshes, cameras and lights it does not own; each one's scene_ pointer
 * records membership, so a repeated add or a remove from another scene does nothing.
 */
#include "engine/render/RenderScene.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace engine {

RenderScene::~RenderScene() {
    // Components that outlive the engine's systems must not try to leave later.
    for (MeshRenderer* m : meshes_) m->scene_ = nullptr;
    for (Camera* c : cameras_) c->scene_ = nullptr;
    for (Light* l : lights_) l->scene_ = nullptr;
}

RenderScene& RenderScene::of(Engine& engine) { return engine.system<RenderScene>(); }

void RenderScene::add(MeshRenderer& m) {
    if (m.scene_) return;
    m.scene_ = this;
    m.slot_ = meshes_.size();
    meshes_.push_back(&m);
}

void RenderScene::remove(MeshRenderer& m) {
    if (m.scene_ != this) return;
    // The last mesh fills the gap, so removal needs no search: taking slot 1 of 4 moves slot 3
    // there. Its slot_ must follow, or its own removal would drop another mesh.
    MeshRenderer* last = meshes_.back();
    meshes_[m.slot_] = last;
    last->slot_ = m.slot_;
    meshes_.pop_back();
    m.scene_ = nullptr;
}

void RenderScene::add(Camera& c) {
    if (c.scene_) return;
    c.scene_ = this;
    cameras_.push_back(&c);
}

void RenderScene::remove(Camera& c) {
    if (c.scene_ != this) return;
    std::erase(cameras_, &c);
    c.scene_ = nullptr;
}

void RenderScene::add(Light& l) {
    if (l.scene_) return;
    l.scene_ = this;
    lights_.push_back(&l);
}

void RenderScene::remove(Light& l) {
    if (l.scene_ != this) return;
    // Erasing keeps the order, which main_light() relies on when it takes the front.
    std::erase(lights_, &l);
    l.scene_ = nullptr;
}

Camera* RenderScene::active_camera() const {
    Camera* best = nullptr;
    // Strict comparison keeps the earlier camera: depths 0, 5, 5 pick the second.
    for (Camera* c : cameras_)
        if (!best || c->depth > best->depth) best = c;
    return best;
}

}  // namespace engine
