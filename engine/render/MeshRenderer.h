#pragma once
// MeshRenderer: draws one primitive mesh (see Mesh.h) in a flat colour, scaled by its node.
// A model is several nodes, each with its own MeshRenderer. Registered "MeshRenderer":
//   mesh          "box", "cylinder", "sphere", "capsule", "plane", "cone" or "wheel"
//   color         RGBA; alpha below 1 draws see-through after the opaque meshes
//   cast_shadows  whether it darkens what lies beneath it
//   surface       a texture that shades the colour: "asphalt", "grass", "dirt", "wood", "roof",
//                 "water" or none (the default; see Surface.h)
// Turning the component off (enabled) or the node inactive hides it.
#include "engine/core/Component.h"
#include "engine/render/Mesh.h"
#include "engine/render/Surface.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class RenderScene;

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(std::string mesh_name, glm::vec4 colour) : mesh(std::move(mesh_name)), color(colour) {}
    ~MeshRenderer() override;

    std::string mesh = "box";
    glm::vec4 color{1.0f};

    void on_enable() override;
    void on_disable() override;

    // The mesh named by `mesh`; nullopt (and one error line per name) when the name is unknown.
    std::optional<MeshKind> kind() const;

    bool cast_shadows = true;
    Surface surface = Surface::None;

private:
    friend class RenderScene;
    // A level holds thousands of these, so the members are packed. A known name is checked
    // against its kind's own name; an unknown one by its hash, to report each new one once.
    std::uint32_t slot_ = 0;
    mutable std::uint32_t unknown_hash_ = 0;
    mutable std::optional<MeshKind> kind_;
    mutable bool resolved_once_ = false;
    RenderScene* scene_ = nullptr;
};

}  // namespace engine
