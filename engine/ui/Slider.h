#pragma once
// Slider: a value 0..1 (always clamped) drawn as a background and a fill. Pressing or
// dragging it while interactable sets the value from the pointer; on_value_changed
// listeners run whenever the value changes.
#include "engine/core/Ref.h"
#include "engine/ui/UiElement.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum SliderDirection : int { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable {
public:
    float value = 0.0f;
    int direction = LeftToRight;
    glm::vec4 background_color{0.3f, 0.3f, 0.3f, 1.0f};
    glm::vec4 fill_color{1.0f};
    Array<std::string> on_value_changed;

    float get_value() const;
    // Clamps to 0..1; runs the listeners when the value changes (unless notify is false).
    void set_value(float v, bool notify = true);
    void add_on_value_changed(std::function<void(float)> fn) { handlers_.push_back(std::move(fn)); }

    void awake() override;
    void draw(UiDrawContext& ctx, const UiBox& box) override;
    void drag(glm::vec2 point, const UiBox& box) override;

private:
    std::vector<std::function<void(float)>> handlers_;
};

}  // namespace engine
