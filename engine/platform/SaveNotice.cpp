/*
 * Shows a timed warning strip when the save store reports new trouble. Each end_frame() compares
 * the store's running trouble count with the last one told; a rise activates the strip and sets
 * its end time, and a later frame hides it. The strip's nodes are built once by overlay() and then
 * only switched on and off.
 */
#include "engine/platform/SaveNotice.h"

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/store/StoreSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

#include <memory>

namespace engine {

// The persistent root, made the first time the note is needed and kept across scenes.
Node* SaveNoticeSystem::overlay() {
    // The reference yields null once the node is gone, and the strip is then built anew.
    if (Node* r = root_.try_get()) return r;
    Engine* engine = Engine::current_or_null();
    if (!engine || !engine->scene()) return nullptr;
    Node& root = engine->scene()->create_root("SaveNotice");
    root.mark_persistent();
    root.add<Canvas>().sort_order = 1100;
    auto& r = root.add<UiRect>();
    r.anchor_min = {0.5f, 1};
    r.anchor_max = {0.5f, 1};
    r.pivot = {0.5f, 1};
    r.position = {0, -12};
    r.size = {760, 64};
    root.add<Image>().color = {0.55f, 0.08f, 0.06f, 0.92f};
    Node& text = root.add_child(std::make_unique<Node>("Text"));
    auto& tr = text.add<UiRect>();
    tr.anchor_min = {0, 0};
    tr.anchor_max = {1, 1};
    tr.size = {0, 0};
    auto& t = text.add<Text>();
    t.text = kText;
    t.font_size = 30;
    t.color = {1, 1, 1, 1};
    t.alignment = MiddleCenter;
    t.bold = true;
    root_ = Ref<Node>(&root);
    return &root;
}

void SaveNoticeSystem::end_frame() {
    Engine* engine = Engine::current_or_null();
    if (!engine) return;
    const int trouble = engine->system<StoreSystem>().store().trouble_count();
    const double now = engine->unscaled_time();
    // Several stops within one frame give one showing. A stop while the strip is up restarts its
    // time: shown at 10 s and again at 13 s, it goes at 19 s.
    if (trouble > told_) {
        told_ = trouble;
        if (Node* root = overlay()) {
            root->set_active(true);
            shown_until_ = now + kShownSeconds;
        }
        return;
    }
    if (shown_until_ > 0 && now >= shown_until_) {
        shown_until_ = 0;
        // Uses root_ and not overlay(), so hiding never builds a strip.
        if (Node* root = root_.try_get()) root->set_active(false);
    }
}

}  // namespace engine
