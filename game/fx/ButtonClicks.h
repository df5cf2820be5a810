#pragma once
// Clicks for a whole screen: at start-up every UI button under `buttons` (its own node when
// unset) gets a click listener that plays `clip` once on this node's AudioSource, except the
// buttons listed in `quiet` (those whose scripts already play their own click).
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace game {

class ButtonClicks : public engine::Behaviour {
public:
    engine::Ref<engine::Node> buttons;
    engine::Array<engine::Ref<engine::Node>> quiet;
    std::string clip = "click";

    void start() override;
};

}  // namespace game
