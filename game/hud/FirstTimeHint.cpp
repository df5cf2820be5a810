/*
 * Shows a hint once and remembers that in the save store. start reads the stored mark, update
 * waits for a watched node to become active, then shows the panel and counts down to close. A
 * second small behaviour shows its text according to keyboard use.
 */
#include "game/hud/FirstTimeHint.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/state/Registration.h"

namespace game {
namespace {

// The whole message in its box: a longer one (the keys line added) is set smaller rather than
// running out of the panel.
void fit_in_box(engine::Text& text) {
    engine::Engine* engine = engine::Engine::current_or_null();
    engine::UiSystem* ui = engine ? engine->find_system<engine::UiSystem>() : nullptr;
    engine::UiBox box;
    if (!ui || !ui->box_of(text.node(), box)) return;
    // Each pass takes 7% off the font size, for at most 20 passes. The limit of 10 is tested
    // before shrinking, so 10.5 can still end at about 9.8.
    for (int i = 0; i < 20 && text.font_size > 10.0f; ++i) {
        if (text.layout(ui->font(), box.size()).size.y <= box.size().y) return;
        text.font_size *= 0.93f;
    }
}

}  // namespace

// An empty key counts as done, so a hint without a key does not show.
void FirstTimeHint::start() { done_ = key.empty() || engine::save_store().get_int(key) == 1; }

void FirstTimeHint::update() {
    // Tested before done_, which is already true while the hint is up; the other way round the
    // hint would not time out.
    if (showing_) {
        shown_for_ += engine::Time::delta_time();
        if (shown_for_ >= seconds) close();
        return;
    }
    if (done_) return;
    for (const auto& w : watch) {
        const engine::Node* n = w.try_get();
        if (!n || !n->active_in_hierarchy()) continue;
        done_ = true;
        engine::save_store().set_int(key, 1);
        text->set_text(keys_message.empty() || !engine::Input::keyboard_used() ? message : message + " " + keys_message);
        hint->set_active(true);
        fit_in_box(*text);
        showing_ = true;
        shown_for_ = 0.0;
        return;
    }
}

void FirstTimeHint::close() {
    if (!showing_) return;
    showing_ = false;
    hint->set_active(false);
}

AT_REGISTER_AS(FirstTimeHint, "FirstTimeHint", s) {
    s.field("watch", &FirstTimeHint::watch);
    s.field("hint", &FirstTimeHint::hint);
    s.field("text", &FirstTimeHint::text);
    s.field("key", &FirstTimeHint::key);
    s.field("message", &FirstTimeHint::message);
    s.field("seconds", &FirstTimeHint::seconds);
    s.field("keys_message", &FirstTimeHint::keys_message);
    s.op("_close", &FirstTimeHint::close);
}

}  // namespace game

namespace game {

// Switches the Text and not its node, so the node stays active and the text can come on later.
void KeyboardOnly::update() { node().get<engine::Text>().set_enabled(engine::Input::keyboard_used()); }

AT_REGISTER_AS(KeyboardOnly, "KeyboardOnly", s) {}

}  // namespace game
