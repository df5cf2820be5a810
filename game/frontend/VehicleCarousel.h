#pragma once
// The vehicle selection of scene "Gun Selection": a carousel of seven entries (a model and an
// information panel each), browsed with next and previous arrows. Entry k is open once the
// stored helicopter progress Tank1 is above k; a locked entry shows a lock sign and the
// helicopter level that opens it instead of the select button. The browse index lives in
// class-wide state, so it survives leaving the screen within one run of the app.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

class VehicleCarousel : public engine::Behaviour {
public:
    static constexpr int kEntries = 7;


    std::string buttonSound = "click";  // played once on the audio source of this node
    engine::Array<engine::Ref<engine::Node>> Specifications;
    engine::Array<engine::Ref<engine::Node>> Cars;
    engine::Ref<engine::Node> nextbtn;
    engine::Ref<engine::Node> prev;
    engine::Ref<engine::Node> Selectbtn;
    engine::Ref<engine::Node> lockbutton;
    engine::Ref<engine::Text> locktext;
    // What a player needs beside the lock text (optional in the content): the reason in plain
    // words, a greyed look with a padlock over a locked model, and dim arrows where the
    // carousel ends.
    engine::Ref<engine::Text> lockReason;
    engine::Ref<engine::Node> lockedLook;
    engine::Ref<engine::Node> prevEnd;
    engine::Ref<engine::Node> nextEnd;
    engine::Ref<engine::Node> inUseMark;  // optional: shown while the entry on screen is the vehicle in use
    // Declared for the scene; no operation reads them.
    engine::Array<engine::Ref<engine::Node>> GOList;
    engine::Ref<engine::Node> _currentID;
    engine::Ref<engine::Node> levelOpen;
    engine::Ref<engine::Node> manager;
    engine::Ref<engine::Text> textselect;
    engine::Ref<engine::Node> GOLocationSpot;
    engine::Ref<engine::Node> isLocked;

    void awake() override;
    void start() override;
    void update() override;
    // Browse; next on the last entry and previous on the first do nothing.
    void next_vehicle();
    void previous_vehicle();
    // Remembers the choice, clicks, and goes on to "mode_selection" half a second later.
    void next_level();
    void loadernext();
    void back();

    // The message of a locked entry (1..6): "This Vehicle will unlock at level k+1".
    static std::string lock_message(int entry);
    // What opens a locked entry, with the progress so far: entry k opens after k helicopter
    // rescues (Tank1 counts the open helicopter levels, one more than the rescues done).
    static std::string unlock_reason(int entry, int tank1);
    static constexpr int kHelicopterRescues = 5;  // levels of the helicopter campaign

private:
    void show(int entry);
    void click_sound();
};

}  // namespace game
