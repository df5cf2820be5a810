#pragma once
// InputField: a one-line text box. A click focuses it (the UI system keeps one focused
// field); typed text goes in, Backspace takes the last character out, and character_limit
// (0 = none) caps the length in characters. Return, a press elsewhere or end_edit() ends the
// edit and runs on_end_edit. Drawn as a box, the text (or the placeholder when empty) and a
// caret while focused.
#include "engine/core/Ref.h"
#include "engine/ui/UiElement.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class InputField : public Selectable {
public:
    static constexpr float kPadding = 10.0f;

    std::string text;
    std::string placeholder;
    int character_limit = 0;
    float font_size = 28.0f;
    glm::vec4 text_color{0.196f, 0.196f, 0.196f, 1.0f};
    glm::vec4 placeholder_color{0.196f, 0.196f, 0.196f, 0.5f};
    glm::vec4 box_color{1.0f};
    Array<std::string> on_value_changed;
    Array<std::string> on_end_edit;

    bool focused() const { return focused_; }
    void set_text(const std::string& t);
    // Edits as typed text: UTF-8, '\b' erases the last character, '\n' ends the edit.
    void type(std::string_view typed);
    void begin_edit();
    void end_edit();
    void add_on_end_edit(std::function<void(const std::string&)> fn) { end_handlers_.push_back(std::move(fn)); }

    void draw(UiDrawContext& ctx, const UiBox& box) override;
    void on_disable() override;

protected:
    void released_event(bool click) override;

private:
    void changed();
    bool focused_ = false;
    std::vector<std::function<void(const std::string&)>> end_handlers_;
};

}  // namespace engine
