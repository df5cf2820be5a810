#pragma once
// Button: while interactable, a press runs on_press, its release runs on_release, and a
// release over the button then runs on_click (in that order). Listeners come from the scene
// ("path#Type.operation[:arg]", see UiListeners.h) and from code (add_on_click …); scene
// listeners run first. A button that is inactive or not interactable reaches nothing.
#include "engine/core/Ref.h"
#include "engine/ui/UiElement.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Button : public Selectable {
public:
    Array<std::string> on_click;
    Array<std::string> on_press;
    Array<std::string> on_release;

    void add_on_click(std::function<void()> fn) { click_handlers_.push_back(std::move(fn)); }
    void add_on_press(std::function<void()> fn) { press_handlers_.push_back(std::move(fn)); }
    void add_on_release(std::function<void()> fn) { release_handlers_.push_back(std::move(fn)); }
    void remove_all_listeners();

    // Runs the click listeners as a click would (scripts that "press" a button in code).
    void click();

protected:
    void pressed_event() override;
    void released_event(bool click) override;

private:
    void fire(const Array<std::string>& listeners, const std::vector<std::function<void()>>& handlers,
              const char* event);
    std::vector<std::function<void()>> click_handlers_;
    std::vector<std::function<void()>> press_handlers_;
    std::vector<std::function<void()>> release_handlers_;
};

}  // namespace engine
