/*
 * Walks the node tree once at start-up and hangs a click listener on the buttons it finds there;
 * buttons added under the root later get none.
 */
#include "game/fx/ButtonClicks.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "game/state/Registration.h"

#include <algorithm>
#include <functional>

namespace game {

void ButtonClicks::start() {
    engine::Node* root = buttons.try_get();
    if (!root) root = &node();
    std::vector<const engine::Node*> skip;
    for (const auto& q : quiet.items())
        if (const engine::Node* n = q.try_get()) skip.push_back(n);
    auto* source = &node().get<engine::AudioSource>();
    // Copied into each listener, which outlives this call, so changing `clip` after start-up does
    // not change the sound.
    const std::string name = clip;
    const std::function<void(engine::Node&)> visit = [&](engine::Node& n) {
        // A quiet node is skipped by itself; its children are still visited.
        if (auto* b = n.find<engine::Button>(); b && std::find(skip.begin(), skip.end(), &n) == skip.end())
            b->add_on_click([source, name] { source->play_one_shot(name); });
        for (const auto& c : n.children()) visit(*c);
    };
    visit(*root);
}

AT_REGISTER(ButtonClicks, s) {
    s.field("buttons", &ButtonClicks::buttons);
    s.field("quiet", &ButtonClicks::quiet);
    s.field("clip", &ButtonClicks::clip);
}

}  // namespace game
