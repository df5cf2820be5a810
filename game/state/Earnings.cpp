/*
 * Works out the pay for a finished level, adds it to the saved total, and keeps the last pay and
 * the amount still unseen in memory for this run.
 */
#include "game/state/Earnings.h"

#include "engine/core/ClassState.h"
#include "engine/core/Log.h"
#include "engine/store/StoreSystem.h"
#include "game/state/Keys.h"

#include <algorithm>
#include <utility>

namespace game {
namespace {

int g_last_pay = 0;
int g_unseen = 0;
AT_CLASS_STATE_RESET(Earnings) {
    g_last_pay = 0;
    g_unseen = 0;
}

}  // namespace

int level_pay(int stars, bool first_finish) {
    // A negative star count pays as 0. Three stars on a first finish give 3 * 200 + 1000 = 1600.
    return std::max(stars, 0) * kPayPerStar + (first_finish ? kFirstFinishBonus : 0);
}

int pay_for_level(int stars, bool first_finish) {
    const int pay = level_pay(stars, first_finish);
    auto& store = engine::save_store();
    store.set_int(keys::TotalEarning, store.get_int(keys::TotalEarning) + pay);
    g_last_pay = pay;
    // Summed, because several finishes may come before the shop takes it.
    g_unseen += pay;
    engine::Log::infof("earned: ${} ({} stars{})", pay, stars, first_finish ? ", first finish" : "");
    return pay;
}

int last_level_pay() { return g_last_pay; }

std::string last_level_pay_text() { return g_last_pay > 0 ? "+$" + std::to_string(g_last_pay) : ""; }

int take_unseen_earnings() { return std::exchange(g_unseen, 0); }

}  // namespace game
