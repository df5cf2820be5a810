/*
 * Registers a campaign button script whose single operation does nothing.
 */
#include "game/frontend/CampaignButton.h"

#include "game/state/Registration.h"

namespace game {

AT_REGISTER_AS(CampaignButton, "moodbuttonon", s) { s.op("_levelson", &CampaignButton::levels_on); }

}  // namespace game
