/*
 * Holds the whole ad service in one process-wide record that the static calls change at once;
 * anything a network would finish later is only marked there as wanted. The system's begin_frame
 * settles those marks: it fills requested loads first, then delivers start reports once their
 * frame has come. Drawing reads the same record and never feeds back into it, except that the
 * overlay's close button calls the service. Calls that change what is visible redraw an existing
 * overlay immediately, while end_frame redraws every frame and is the one place that may build it.
 * Showing ads and requesting loads throw until a start report has been delivered.
 */
#include "engine/platform/AdService.h"

#include "engine/core/ClassState.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>

namespace engine {
namespace {

struct Config {
    bool enabled = true;
    bool check_banner = true;
    bool check_fullscreen = true;
    bool fill = true;
    int start_frames = 3;
    std::string store_page;
    std::string developer_page;
    std::map<std::string, AdPlacementLayout> placements;
};

// These two placements exist before any configuration is read and stay beneath it: configured
// entries replace them by name or add new ones, so show_banner can use "Default" even with an
// empty configuration.
Config default_config() {
    Config c;
    c.placements["Default"] = {{0.5f, 0.0f}, {640.0f, 80.0f}};
    c.placements["MainMenu"] = {{0.5f, 0.0f}, {640.0f, 80.0f}};
    return c;
}

// Everything outside `config` belongs to one launch and is dropped by the reset below. A new field
// that must survive a relaunch has to be carried over there, as `config` is.
struct State {
    Config config = default_config();
    // Live state of one launch.
    bool starting = false;
    bool started = false;
    // One deadline shared by all queued reports, compared with the engine's frame count in
    // begin_frame.
    std::uint64_t report_frame = 0;
    std::vector<AdService::StartCallback> reports;
    int next_view = 1;
    std::vector<int> views;
    std::map<int, std::string> shown;  // view -> placement
    // An interstitial goes from loading to ready to showing. Ready and showing can both be true,
    // because the next ad may be requested while the current one is still on screen.
    bool loading = false;
    bool ready = false;
    bool showing = false;
    std::string showing_at;
    int shown_count = 0;
    bool rewarded_loading = false;
    bool rewarded = false;
    std::string fail_message;
};
// Built on first use, so it is ready even for a call made while other static objects are being
// initialised.
State& state() {
    static State s;
    return s;
}

// A launch starts with the service stopped and nothing loaded; the configuration stays.
AT_CLASS_STATE_RESET(AdService) {
    // The configuration has to be moved out first, since assigning a fresh State would replace it
    // with the defaults.
    Config keep = std::move(state().config);
    state() = State{};
    state().config = std::move(keep);
}

// Throws the injected failure once, like a service call that goes wrong.
void service_call(const char* what) {
    State& s = state();
    if (s.fail_message.empty()) return;
    // The message is emptied before the throw, so just one call fails and a retry goes through.
    // Callers run this before changing anything, so an injected failure leaves the service's other
    // state as it was.
    const std::string message = std::exchange(s.fail_message, {});
    throw std::runtime_error(std::string("ad service: ") + what + ": " + message);
}

void refresh_drawing();

Engine& engine_or_throw(const char* what) {
    Engine* e = Engine::current_or_null();
    if (!e) throw std::runtime_error(std::string("ad service: ") + what + " with no engine running");
    return *e;
}

// A missing or mistyped address comes back empty, which the page openers take as the cue to ask
// Platform instead.
std::string read_text(const nlohmann::json& ads, const char* name) {
    const auto it = ads.find(name);
    if (it == ads.end()) return {};
    if (!it->is_string()) {
        Log::errorf("config: ads.{} must be a web address", name);
        return {};
    }
    return it->get<std::string>();
}

glm::vec2 read_pair(const nlohmann::json& j, const char* key, glm::vec2 fallback, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end()) return fallback;
    // The pair is taken whole or not at all: [0.5] and [0.5, "0"] both log an error and keep the
    // fallback for both numbers.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        Log::errorf("config: ads.placements.{}.{} must be two numbers", where, key);
        return fallback;
    }
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

}  // namespace

void AdService::configure(const nlohmann::json& config) {
    // Each call starts again from the defaults and replaces the stored configuration only at the
    // end, so settings from an earlier call do not linger when the new JSON leaves them out.
    Config c = default_config();
    if (const auto it = config.find("ads"); it != config.end() && it->is_object()) {
        const nlohmann::json& ads = *it;
        c.enabled = read_ad_switch(ads, "enabled", true);
        c.check_banner = read_ad_switch(ads, "Check_Banner", true);
        c.check_fullscreen = read_ad_switch(ads, "Check_FullScreen", true);
        c.fill = read_ad_switch(ads, "fill", true);
        if (const auto f = ads.find("start_frames"); f != ads.end()) {
            // Read as the JSON number it is: 4294967297 is not 1.
            constexpr std::int64_t kMaxStartFrames = 3600;
            // The checks run on the 64-bit value, before narrowing to int. A fraction-style 3.0 is
            // refused as well as 0, and the lower bound of 1 keeps the first report out of the
            // frame that asked for it.
            if (f->is_number_integer() && !f->is_number_float() && f->get<std::int64_t>() >= 1 &&
                f->get<std::int64_t>() <= kMaxStartFrames && !(f->is_number_unsigned() && f->get<std::uint64_t>() > kMaxStartFrames))
                c.start_frames = static_cast<int>(f->get<std::int64_t>());
            else
                Log::errorf("config: ads.start_frames must be a whole number from 1 to {}, found {}", kMaxStartFrames,
                            f->dump());
        }
        c.store_page = read_text(ads, "store_page");
        c.developer_page = read_text(ads, "developer_page");
        if (const auto p = ads.find("placements"); p != ads.end()) {
            if (!p->is_object()) {
                Log::error("config: ads.placements must be an object of placements");
            } else {
                for (auto e = p->begin(); e != p->end(); ++e) {
                    if (!e->is_object()) {
                        Log::errorf("config: ads.placements.{} must be an object", e.key());
                        continue;
                    }
                    // Keys left out take the AdPlacementLayout defaults, not the values of an
                    // entry with the same name: giving only a size for "MainMenu" resets its
                    // anchor to {0.5, 0}.
                    AdPlacementLayout l;
                    l.anchor = read_pair(*e, "anchor", l.anchor, e.key());
                    l.size = read_pair(*e, "size", l.size, e.key());
                    c.placements[e.key()] = l;
                }
            }
        }
    }
    state().config = std::move(c);
}

bool AdService::ads_enabled() { return state().config.enabled; }
bool AdService::config_check_banner() { return state().config.check_banner; }
bool AdService::config_check_fullscreen() { return state().config.check_fullscreen; }

std::optional<AdPlacementLayout> AdService::placement(const std::string& name) {
    const auto& p = state().config.placements;
    const auto it = p.find(name);
    if (it == p.end()) return std::nullopt;
    return it->second;
}

// Queues the report and, on the first call, sets the deadline: at frame count 10 with start_frames
// 3, it is delivered by the first begin_frame that sees 13 or more. A second call at 12 joins the
// same delivery without moving it.
void AdService::start(StartCallback on_report) {
    service_call("start");
    Engine& engine = engine_or_throw("start");
    State& s = state();
    // Requested before anything is queued, because only this system's begin_frame delivers reports
    // and fills loads.
    engine.system<AdServiceSystem>();
    if (s.started) {
        // Already running: the report still comes on the frame loop, never inside the call.
        s.reports.push_back(std::move(on_report));
        s.report_frame = engine.frame_count() + 1;
        return;
    }
    if (!s.starting) {
        s.starting = true;
        s.report_frame = engine.frame_count() + static_cast<std::uint64_t>(s.config.start_frames);
        Log::info("ads: starting the ad service");
    }
    // An empty callback is queued too: begin_frame marks the service started only when the queue
    // has an entry, and skips the empty ones when calling.
    s.reports.push_back(std::move(on_report));
}

bool AdService::started() { return state().started; }

// Numbers start at 1 and are not reused within a launch. A view can be created before the service
// has started; only showing it needs that.
int AdService::create_banner_view() {
    State& s = state();
    s.views.push_back(s.next_view);
    return s.next_view++;
}

// All checks come before the first change, so a throw leaves the current banner in place. Showing
// a view that is already visible just moves it to the new placement.
void AdService::show_banner(int view, const std::string& placement_name) {
    service_call("show banner");
    State& s = state();
    if (!s.started) throw std::runtime_error("ad service: show banner before the service started");
    if (std::find(s.views.begin(), s.views.end(), view) == s.views.end())
        throw std::runtime_error("ad service: no banner view " + std::to_string(view));
    if (!placement(placement_name)) throw std::runtime_error("ad service: no placement \"" + placement_name + "\"");
    // One banner slot, as on a phone: a view that shows takes the slot from any other.
    for (auto it = s.shown.begin(); it != s.shown.end();) {
        if (it->first != view) {
            Log::infof("ads: banner {} hidden for banner {}", it->first, view);
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            it = s.shown.erase(it);
        } else {
            ++it;
        }
    }
    s.shown[view] = placement_name;
    Log::infof("ads: banner {} shown at {}", view, placement_name);
    refresh_drawing();
}

// Hiding a view that is unknown or not shown does nothing, though an injected failure still
// throws.
void AdService::hide_banner(int view) {
    service_call("hide banner");
    State& s = state();
    if (s.shown.erase(view)) {
        Log::infof("ads: banner {} hidden", view);
        refresh_drawing();
    }
}

std::vector<ShownBanner> AdService::banners() {
    std::vector<ShownBanner> out;
    for (const auto& [view, where] : state().shown) out.push_back({view, where});
    return out;
}

void AdService::load_interstitial() {
    service_call("load interstitial");
    State& s = state();
    if (!s.started) throw std::runtime_error("ad service: load interstitial before the service started");
    // A request is dropped while one is pending or an ad is waiting, but accepted while an ad is
    // showing, so the next can load behind it. If the load finds no ad, a new request is needed.
    if (s.ready || s.loading) return;
    s.loading = true;
    Log::info("ads: interstitial requested");
}

bool AdService::interstitial_ready() { return state().ready; }

bool AdService::show_interstitial(const std::string& placement_name) {
    service_call("show interstitial");
    State& s = state();
    if (!s.started) throw std::runtime_error("ad service: show interstitial before the service started");
    // When an ad is already on screen, a waiting one is kept and not used up by the refused call.
    if (!s.ready || s.showing) return false;
    s.ready = false;
    s.showing = true;
    s.showing_at = placement_name;
    ++s.shown_count;
    Log::infof("ads: interstitial shown at {}", placement_name);
    refresh_drawing();
    return true;
}

bool AdService::interstitial_showing() { return state().showing; }
std::string AdService::interstitial_placement() { return state().showing ? state().showing_at : std::string(); }
int AdService::interstitials_shown() { return state().shown_count; }

// Skips service_call, so closing neither throws an injected failure nor uses it up; the close
// button relies on this call to take the ad away.
void AdService::close_interstitial() {
    State& s = state();
    if (!s.showing) return;
    s.showing = false;
    s.showing_at.clear();
    Log::info("ads: interstitial closed");
    refresh_drawing();
}

void AdService::load_rewarded() {
    service_call("load rewarded video");
    State& s = state();
    if (!s.started) throw std::runtime_error("ad service: load rewarded video before the service started");
    // With a rewarded ad ready, another request is ignored; otherwise the next begin_frame would
    // overwrite it with the current fill setting.
    if (!s.rewarded) s.rewarded_loading = true;
}

bool AdService::rewarded_ready() { return state().rewarded; }

// Tries the configured address, then Platform's, and throws only when both are empty. It does not
// need the service to be started.
bool AdService::open_store_page() {
    service_call("open store page");
    std::string url = state().config.store_page;
    if (url.empty()) url = Platform::url("rate");  // the game's own store page
    if (url.empty()) throw std::runtime_error("ad service: no store page configured");
    return Platform::open_url(url);
}

bool AdService::open_developer_page() {
    service_call("open developer page");
    std::string url = state().config.developer_page;
    if (url.empty()) url = Platform::url("more_games");
    if (url.empty()) throw std::runtime_error("ad service: no developer page configured");
    return Platform::open_url(url);
}

// A later message replaces one that has not been thrown yet, and an empty one cancels it.
void AdService::fail_next_call(const std::string& message) { state().fail_message = message; }

// --- the frame loop ---------------------------------------------------------------------------

void AdServiceSystem::begin_frame() {
    State& s = state();
    Engine* engine = Engine::current_or_null();
    if (!engine) return;
    // Loads asked for in earlier frames fill now.
    if (s.loading) {
        // Loads settle before the reports run, so a load requested inside a start report waits for
        // the next frame and is not filled in this one.
        s.loading = false;
        s.ready = s.config.fill;
        Log::info(s.ready ? "ads: interstitial ready" : "ads: no interstitial to fill the request");
    }
    if (s.rewarded_loading) {
        s.rewarded_loading = false;
        s.rewarded = s.config.fill;
    }
    if (!s.reports.empty() && engine->frame_count() >= s.report_frame) {
        if (!s.started) Log::info("ads: the ad service has started");
        s.starting = false;
        // Set before the listeners run, so a report can show a banner or request a load straight
        // away.
        s.started = true;
        // The queue is taken out first: a listener that calls start() again appends to the new
        // queue, not to the vector being walked, and gets its report on a later frame.
        auto reports = std::exchange(s.reports, {});
        for (auto& report : reports) {
            if (!report) continue;
            try {
                report(true);
            } catch (const std::exception& e) {
                // One listener's exception is logged and the remaining listeners still get their
                // report.
                Log::errorf("ads: start report listener failed: {}", e.what());
            }
        }
    }
}

void AdServiceSystem::end_frame() { draw(true); }

void AdServiceSystem::refresh() {
    if (root_.try_get()) draw(false);
}

namespace {
// What is on screen follows the service at once, as a phone's ad overlay does; the overlay
// itself is only made at the end of a frame, never in the middle of a scene change.
void refresh_drawing() {
    // With no engine or no ad system there is nothing to redraw; the state change stands and a
    // later end_frame draws it.
    if (Engine* engine = Engine::current_or_null())
        if (AdServiceSystem* system = engine->find_system<AdServiceSystem>()) system->refresh();
}
}  // namespace

// The persistent UI root, made on the first frame that has a scene.
Node* AdServiceSystem::overlay() {
    if (Node* r = root_.try_get()) return r;
    Engine* engine = Engine::current_or_null();
    // Without a scene nothing is built, and end_frame tries again on the next frame.
    if (!engine || !engine->scene()) return nullptr;
    Node& root = engine->scene()->create_root("AdService");
    root.mark_persistent();
    root.add<Canvas>().sort_order = 1000;
    root_ = Ref<Node>(&root);

    auto child = [](Node& parent, const std::string& name) -> Node& {
        auto made = std::make_unique<Node>(name);
        return parent.add_child(std::move(made));
    };
    auto rect = [](Node& n, glm::vec2 amin, glm::vec2 amax, glm::vec2 pivot, glm::vec2 pos, glm::vec2 size) {
        auto& r = n.add<UiRect>();
        r.anchor_min = amin;
        r.anchor_max = amax;
        r.pivot = pivot;
        r.position = pos;
        r.size = size;
    };
    auto label = [&](Node& parent, const std::string& name, const std::string& text, float size,
                     glm::vec4 colour) -> Node& {
        Node& n = child(parent, name);
        rect(n, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        auto& t = n.add<Text>();
        t.text = text;
        t.font_size = size;
        t.color = colour;
        t.alignment = MiddleCenter;
        t.bold = true;
        return n;
    };

    Node& banners = child(root, "Banners");
    rect(banners, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});

    Node& inter = child(root, "Interstitial");
    // Starts hidden, so an overlay first built for a banner does not bring up the full-screen ad;
    // draw() activates it when one is showing.
    inter.set_active(false);
    rect(inter, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    inter.add<Image>().color = {0.03f, 0.03f, 0.05f, 0.96f};
    Node& card = child(inter, "Card");
    rect(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {900, 460});
    card.add<Image>().color = {0.95f, 0.72f, 0.15f, 1.0f};
    Node& title = label(card, "Title", "ADVERTISEMENT", 64, {0.1f, 0.08f, 0.05f, 1});
    // Labels span the whole card by default. Raising this one's lower anchor to 0.5 and lowering
    // the other's upper anchor to 0.5 gives each its own half.
    title.get<UiRect>().anchor_min = {0, 0.5f};
    Node& info = label(card, "Placement", "", 30, {0.15f, 0.12f, 0.08f, 1});
    info.get<UiRect>().anchor_max = {1, 0.5f};
    interstitial_label_ = Ref<Node>(&info);
    Node& close = child(inter, "Close");
    rect(close, {1, 1}, {1, 1}, {1, 1}, {-24, -24}, {220, 80});
    close.add<Image>().color = {0.85f, 0.85f, 0.88f, 1};
    // The handler captures nothing and goes through the service, which clears the showing state
    // and then redraws, so the ad disappears within the click.
    close.add<Button>().add_on_click([] { AdService::close_interstitial(); });
    label(close, "Label", "X  CLOSE", 34, {0.1f, 0.1f, 0.12f, 1});
    interstitial_ = Ref<Node>(&inter);
    return &root;
}

// Makes the overlay match the service. With `may_create` false it only updates an overlay that
// already exists, which keeps calls made mid-frame from adding nodes to the scene root.
void AdServiceSystem::draw(bool may_create) {
    const auto shown = AdService::banners();
    const bool showing = AdService::interstitial_showing();
    if (shown.empty() && !showing && !root_.try_get()) return;  // nothing drawn yet: stay out of the scene
    if (!may_create && !root_.try_get()) return;
    Node* root = overlay();
    if (!root) return;
    Node* banners = root->find_child("Banners");
    // One strip per shown banner, named after its placement ("Default", "Default 2", ...); the
    // shown ones come first, so a name finds the shown strip before a hidden one.
    while (strips_.size() < shown.size()) {
        // Strips are added when there are too few and never removed; spare ones are hidden below
        // and reused later.
        auto made = std::make_unique<Node>("Banner");
        Node& strip = banners->add_child(std::move(made));
        strip.add<UiRect>();
        strip.add<Image>().color = {1.0f, 1.0f, 1.0f, 0.97f};
        auto edge = std::make_unique<Node>("Edge");
        Node& e = strip.add_child(std::move(edge));
        auto& er = e.add<UiRect>();
        er.anchor_min = {0, 0};
        er.anchor_max = {0, 1};
        er.pivot = {0, 0.5f};
        er.size = {14, 0};
        e.add<Image>().color = {0.95f, 0.55f, 0.1f, 1};
        auto text = std::make_unique<Node>("Label");
        Node& t = strip.add_child(std::move(text));
        auto& tr = t.add<UiRect>();
        tr.anchor_min = {0, 0};
        tr.anchor_max = {1, 1};
        tr.size = {0, 0};
        auto& label = t.add<Text>();
        label.font_size = 26;
        label.color = {0.15f, 0.15f, 0.2f, 1};
        label.alignment = MiddleCenter;
        label.bold = true;
        strips_.push_back(Ref<Node>(&strip));
    }
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < strips_.size(); ++i) {
        Node* strip = strips_[i].try_get();
        if (!strip) continue;
        if (i >= shown.size()) {
            strip->set_active(false);  // keeps its last name: "/AdService/Banners/<placement>" reads inactive
            continue;
        }
        const ShownBanner& b = shown[i];
        const int n = ++seen[b.placement];
        strip->set_name(n == 1 ? b.placement : b.placement + " " + std::to_string(n));
        // A banner can outlast its placement if configure() runs while it is shown, so a name no
        // longer found gets the default layout.
        const AdPlacementLayout layout = AdService::placement(b.placement).value_or(AdPlacementLayout{});
        auto& r = strip->get<UiRect>();
        // Using the anchor as the pivot keeps the strip inside the screen edge it sits on: {0.5,
        // 0} with 640x80 on the 1280x720 canvas covers x 320 to 960 and y 0 to 80.
        r.anchor_min = r.anchor_max = r.pivot = layout.anchor;
        r.position = {0, 0};
        r.size = layout.size;
        strip->find_child("Label")->get<Text>().text = "AD  \xC2\xB7  " + b.placement;
        strip->set_active(true);
    }
    if (Node* inter = interstitial_.try_get()) {
        // This runs every frame, so the active flag is touched only when it really changes.
        if (inter->active_self() != showing) inter->set_active(showing);
        if (Node* info = interstitial_label_.try_get())
            info->get<Text>().text = "A full-screen ad at \"" + AdService::interstitial_placement() + "\"";
    }
}

bool read_ad_switch(const nlohmann::json& ads, const char* name, bool fallback) {
    const auto it = ads.find(name);
    if (it == ads.end()) return fallback;
    // Only JSON booleans count, with no conversion: "enabled": 0 is logged and, with a fallback of
    // true, leaves ads on.
    if (!it->is_boolean()) {
        Log::errorf("config: ads.{} must be true or false, found {}", name, it->dump());
        return fallback;
    }
    return it->get<bool>();
}

}  // namespace engine
