/*
 * Runs a button's listeners through one path: fire() takes the scene's listeners first, then the
 * handlers added in code. A release fires its own event before it calls click(), which code can
 * also call directly.
 */
#include "engine/ui/Button.h"

#include "engine/core/Engine.h"
#include "engine/core/Registry.h"
#include "engine/ui/UiListeners.h"

namespace engine {

void Button::remove_all_listeners() {
    click_handlers_.clear();
    press_handlers_.clear();
    release_handlers_.clear();
}

void Button::fire(const Array<std::string>& listeners, const std::vector<std::function<void()>>& handlers,
                  const char* event) {
    run_listeners(listeners, *this, event);
    // The copy is made after the scene listeners ran, so a handler that one of them adds still
    // runs for this event; one added by a copied handler waits for the next.
    const auto copy = handlers;  // a handler may add or remove handlers
    for (const auto& fn : copy) {
        if (Engine* e = node().engine())
            e->guarded(*this, event, fn);
        else
            fn();
    }
}

void Button::click() { fire(on_click, click_handlers_, "on_click"); }

void Button::pressed_event() { fire(on_press, press_handlers_, "on_press"); }

void Button::released_event(bool clicked) {
    fire(on_release, release_handlers_, "on_release");
    if (clicked) click();
}

AT_REGISTER(Button, s) {
    s.field("interactable", &Button::interactable);
    s.field("on_click", &Button::on_click);
    s.field("on_press", &Button::on_press);
    s.field("on_release", &Button::on_release);
    s.field("normal_color", &Button::normal_color);
    s.field("pressed_color", &Button::pressed_color);
    s.field("disabled_color", &Button::disabled_color);
    s.op("click", &Button::click);
}

}  // namespace engine
