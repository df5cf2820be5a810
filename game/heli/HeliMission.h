#pragma once
// HeliMission: sets the chosen helicopter level up and serves the mission's panel
// buttons. The level is AppRun::heli_level_index mod 5: its level node comes on when the
// script is created; at start-up its statement is written and its target marker shown.
// Pause, restart, home and next log the analytics event "pause"/"restart"/"home"/"next"
// followed by the stored SelectedLevel, only while the analytics switch is on.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <array>
#include <string_view>

namespace game {

class HeliMission : public engine::Behaviour {
public:
    static constexpr int kLevels = 5;
    // The statements of levels 0 to 4, exactly as the players read them.
    static const std::array<std::string_view, kLevels> kStatements;

    engine::Array<engine::Ref<engine::Node>> ActiveLevels;
    engine::Ref<engine::Node> parking_elephant;  // target marker of level 0
    engine::Ref<engine::Node> parking_cheta;     // level 1
    engine::Ref<engine::Node> parking_horse;     // level 2
    engine::Ref<engine::Node> parking_line;      // level 3
    engine::Ref<engine::Node> parking_hippoo;    // level 4
    engine::Ref<engine::Node> _pausepannel;
    int remainder = 0;
    engine::Ref<engine::Text> textStatment;
    // Declared for the scene; no operation uses them.
    engine::Ref<engine::Node> _parkingimg;
    engine::Ref<engine::Node> _back;
    engine::Ref<engine::Node> _elephant;
    engine::Ref<engine::Node> cheta;
    engine::Ref<engine::Node> horse;
    engine::Ref<engine::Node> line;
    engine::Ref<engine::Node> _nextdestipoint;
    engine::Ref<engine::Node> LevelComplete;
    engine::Ref<engine::Node> levelfail;
    engine::Ref<engine::Node> _cube;
    engine::Ref<engine::Node> parkingimgg;
    engine::Ref<engine::Node> backk;

    void awake() override;
    void start() override;

    void heli_pause();
    void resume();
    void restart();
    void home();
    void next();

private:
    engine::Ref<engine::Node>& marker_of(int level);
};

// The running scene's position in the scene list.
int current_build_index();

}  // namespace game
