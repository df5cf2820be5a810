#pragma once
// A hint shown the first time the player meets a set of controls: when any node of `watch`
// (the driving panel, or the animal panels) is first seen active, and the store has never
// recorded `key`, the hint node comes up with `message` in its text for `seconds` of play (a
// paused game keeps it up, so a player who pauses at once still sees it); the key is written
// at once, so each hint shows once per store. A tap on the hint (its Button, bound to `_close`) closes it early.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Text;
}

namespace game {

class FirstTimeHint : public engine::Behaviour {
public:
    engine::Array<engine::Ref<engine::Node>> watch;
    engine::Ref<engine::Node> hint;  // the panel that shows the hint
    engine::Ref<engine::Text> text;  // where the message goes
    std::string key;                 // store key: 1 once this hint has been shown
    std::string message;
    std::string keys_message;  // added to the message only for a player who has used a keyboard
    float seconds = 8.0f;

    void start() override;
    void update() override;
    void close();

    bool showing() const { return showing_; }

private:
    bool showing_ = false;
    bool done_ = false;
    double shown_for_ = 0.0;  // seconds of play
};

// On a node with a Text that names keyboard keys: the text shows only once a key has been
// pressed in this run, so touch and mouse players never read about keys they do not have.
class KeyboardOnly : public engine::Behaviour {
public:
    void update() override;
};

}  // namespace game
