#include "game/state/AppRun.h"

#include "engine/core/ClassState.h"

namespace game {
namespace {
AppRun g_app_run;
}  // namespace

// A fresh launch: every field back to its default.
AT_CLASS_STATE_RESET(AppRun) { g_app_run = AppRun{}; }

AppRun& app_run() { return g_app_run; }

}  // namespace game
