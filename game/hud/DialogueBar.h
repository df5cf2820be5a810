#pragma once
// The dialogue bar: types a mission text on its label, one letter per wait.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

class DialogueBar : public engine::Behaviour {
public:
    float TimePause = 0.0001f;
    std::string Complete_Text;
    std::u16string CharText;
    engine::Ref<engine::Node> DlgBar;
    engine::Ref<engine::Text> DlgBar_Text;

    // Replaces what the bar shows by the message, typed out over the following frames.
    // A new message stops the typing of an unfinished one.
    void show_message(const std::string& messege);

private:
    engine::Routine type_text();
    engine::RoutineHandle typing_;
};

}  // namespace game
