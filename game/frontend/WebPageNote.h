#pragma once
// An in-game note for a web page that could not be opened (no browser, no address): it
// shows the address so the player can visit it elsewhere, until closed or for a while.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace game {

class WebPageNote : public engine::Behaviour {
public:
    engine::Ref<engine::Node> note;   // the note's panel
    engine::Ref<engine::Text> text;   // where the address goes
    engine::Ref<engine::Button> ok;   // closes the note (optional)
    float shown_seconds = 10.0f;      // real time before it hides by itself

    void start() override;
    void update() override;
    void close();
    // The note's text for an address ("" when the page has none).
    static std::string message_for(const std::string& address);

private:
    double hide_at_ = 0;
};

}  // namespace game
