#pragma once
// An in-game note for the web pages the player taps: at the tap it says the page is opening
// (with its address); a page that could not be opened (no browser, no address) turns it into
// the address to visit elsewhere. It stays until closed or for a while.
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
    // The note shown at the tap.
    static std::string opening_message(const std::string& address);

private:
    void show(const std::string& message);
    void fit_lines();
    double hide_at_ = 0;
    float font_size_ = 0;  // the note's own text size, from the scene
};

}  // namespace game
