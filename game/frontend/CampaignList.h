#pragma once
// The campaign list of scene "LevelSelection": the mode operations record the chosen
// AnimalMode (all six flags, exactly one of them 1, and the herd flag "MHerd" 0); the herd
// entry chooses the herd-count mission instead. The back operations close a level panel and
// show the list again. The scene's buttons call a mode operation and open that panel
// themselves. A herd level's LEVELS button brings the scene up on the herd level screen.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/state/AnimalMode.h"

namespace game {

class CampaignList : public engine::Behaviour {
public:
    engine::Ref<engine::Node> hor;
    engine::Ref<engine::Node> li;
    engine::Ref<engine::Node> she;
    engine::Ref<engine::Node> cow;
    engine::Ref<engine::Node> deer;
    engine::Ref<engine::Node> dog;
    engine::Ref<engine::Node> ModeScrol;
    engine::Ref<engine::Node> loadingpanel;
    engine::Ref<engine::Node> herd;  // the herd level screen

    void start() override;

    void choose_horse();
    void choose_lion();
    void choose_sheep();
    void choose_cow();
    void choose_deer();
    // With the analytics switch on, first logs "modenumber" followed by the MHorse flag of
    // the previous choice.
    void choose_dog();
    void set_mode(int i);
    void back();
    void horback();
    void liback();
    void sheback();
    void cowback();
    void deerback();
    void dogback();
    // Chooses the herd-count mission: the six campaign flags 0, then "MHerd" 1.
    void choose_herd();
    void herdback();
    void sheephelimode();

private:
    void close(engine::Ref<engine::Node>& panel);
};

// Writes the six mode flags, MHorse first: 1 for the chosen campaign, 0 for the others.
void write_mode_flags(AnimalMode chosen);

}  // namespace game
