/*
 * Rates a finished level by the time left on its clock, then shows the result when the complete
 * panel comes up. The two halves meet only in the flow's level result, so that must be stored
 * before the panel is activated.
 */
#include "game/missions/LevelStars.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/hud/Timers.h"
#include "game/state/CurrentMission.h"
#include "game/state/Earnings.h"
#include "game/state/Registration.h"
#include "game/state/Stars.h"

#include <fmt/format.h>

#include <cmath>

namespace game {
namespace {

// Rounds to the nearest second before splitting, so 89.6 gives 90 and "1:30"; a negative time
// reads "0:00".
std::string clock_text(double seconds) {
    const int s = static_cast<int>(std::lround(std::max(0.0, seconds)));
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

double seconds_left_on(const MissionCountdown& c) { return static_cast<double>(c.Minutes) * 60 + c.Seconds; }

}  // namespace

StarAward award_level_stars(AnimalMode mode, int level, double level_seconds, const MissionCountdown* countdown) {
    // With no clock in the scene either, the finish is rated as having 0 seconds left.
    if (!countdown) countdown = engine::Engine::current().find_component<MissionCountdown>();
    const double left = countdown ? seconds_left_on(*countdown) : 0.0;
    const int stars = stars_for_time_left(left, level_seconds);
    // Only the campaign's own levels have a best to keep.
    const int best = level >= 1 && level <= kLevelsPerCampaign ? record_stars(mode, level, stars) : stars;
    engine::Log::infof("stars: level {} finished with {} of {} left: {} (best {})", level, clock_text(left),
                       clock_text(level_seconds), stars, best);
    return {.mode = mode, .level = level, .stars = stars, .best = best};
}

// The pay text is set even when the flow holds no result; the stars and note then keep their text.
void LevelCompleteStars::on_enable() {
    if (earned) earned->set_text(last_level_pay_text());
    const GameplayFlow* f = flow.try_get();
    if (!f || !f->level_result()) return;
    const StarAward& award = *f->level_result();
    const double level_seconds = f->level_time();
    if (auto* row = node().find<engine::Text>()) row->set_text(star_row_text(award.stars));
    if (!note) return;
    std::string text;
    if (level_seconds > 0) {
        // The clock is read again here, so the note matches the stars only if it has not moved
        // since the award.
        const MissionCountdown* c = engine::Engine::current().find_component<MissionCountdown>();
        text = fmt::format("{} of {} left", clock_text(c ? seconds_left_on(*c) : 0.0), clock_text(level_seconds));
    }
    // The best appears only when it beats this finish: 2 stars against a best of 3 adds "best: 3".
    if (award.best > award.stars) text += (text.empty() ? "" : "  \u2022  ") + fmt::format("best: {} \u2605", award.best);
    note->set_text(text);
}

AT_REGISTER_AS(LevelCompleteStars, "LevelCompleteStars", s) {
    s.field("note", &LevelCompleteStars::note);
    s.field("mission", &LevelCompleteStars::flow);
    s.field("earned", &LevelCompleteStars::earned);
}

void LevelPayText::on_enable() { node().get<engine::Text>().set_text(last_level_pay_text()); }

AT_REGISTER_AS(LevelPayText, "LevelPayText", s) {}

}  // namespace game
