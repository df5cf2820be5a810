#pragma once
// LevelStatement: a level statement script. When created it brings up the level node chosen
// by `remainder` and puts the player object (fpsplayer[0]) on that level's spawn point; at
// start-up it writes the level's statement. No helicopter level carries it: its statements
// speak of enemies that this game does not have.
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

#include <string>

namespace game {

class LevelStatement : public engine::Behaviour {
public:
    static engine::Ref<LevelStatement> Inatance;  // the instance whose start-up ran last

    engine::Array<engine::Ref<engine::Node>> ActiveLevels;
    engine::Ref<engine::Text> textStatment;
    std::string clip;  // played once by play_sound on the audio source of this node
    engine::Ref<engine::Node> cutsceneobj;
    engine::Array<engine::Ref<engine::Node>> Playerpos;
    engine::Array<engine::Ref<engine::Node>> fpsplayer;
    int remainder = 0;
    bool change = false;
    bool totalcheck = false;
    // Declared for the scene; no operation uses them.
    engine::Ref<engine::Node> game;
    engine::Ref<engine::Text> textScore;
    engine::Ref<engine::Text> texttarget;
    engine::Ref<engine::Node> camera;
    engine::Ref<engine::Node> mainCamera;
    engine::Ref<engine::Node> controls;
    int totalenemies = 0;

    void awake() override;
    void start() override;

    void show_statement(int currentLevel);
    void play_sound();
    void skipall() {}
    void reset_position() {}
};

}  // namespace game
