#include "engine/render/MeshRenderer.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/render/RenderScene.h"

namespace engine {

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
    if (!resolved_once_ || resolved_ != mesh) {
        resolved_ = mesh;
        resolved_once_ = true;
        kind_ = mesh_kind_from_name(mesh);
        if (!kind_)
            Log::errorf("MeshRenderer on {}: unknown mesh \"{}\" (box, cylinder, sphere, capsule, plane, cone, wheel)",
                        node().path(), mesh);
    }
    return kind_;
}

AT_REGISTER(MeshRenderer, s) {
    s.field("mesh", &MeshRenderer::mesh);
    s.field("color", &MeshRenderer::color);
    s.field("cast_shadows", &MeshRenderer::cast_shadows);
}

}  // namespace engine
