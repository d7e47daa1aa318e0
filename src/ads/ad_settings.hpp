#pragma once
// The ad units, switches and rewarded-video targeting of this build.

#include "platform/services/settings.hpp"

namespace game {

const sk::AdSettings& ad_settings();

}  // namespace game
