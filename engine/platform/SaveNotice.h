#pragma once
// The note on screen when progress cannot be saved: a strip at the top of every screen,
// "/SaveNotice/Text", shown for a few seconds each time the save store stops saving (a full
// disk, a read-only folder, a file that cannot be opened now), once per stop.
#include "engine/core/Ref.h"
#include "engine/core/System.h"

namespace engine {

class Node;

class SaveNoticeSystem : public System {
public:
    static constexpr const char* kText = "progress cannot be saved right now";
    static constexpr double kShownSeconds = 6.0;

    int order() const override { return 95; }
    void end_frame() override;
    // Whether the note is on screen.
    bool showing() const { return shown_until_ > 0; }

private:
    Node* overlay();
    Ref<Node> root_;
    int told_ = 0;            // the store's trouble count already told
    double shown_until_ = 0;  // unscaled time the note goes at; 0 when not shown
};

}  // namespace engine
