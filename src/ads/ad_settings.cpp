/*
 * Gives the ad settings held by the engine's services, or default ones when it has none; the
 * reference may point into those services, so don't keep it beyond them.
 */
#include "ads/ad_settings.hpp"

#include "platform/engine.hpp"
#include "platform/services/services.hpp"

namespace game {

const sk::AdSettings& ad_settings() {
    static const sk::AdSettings defaults;
    sk::Services* s = sk::engine().services;
    return s ? s->settings.ads : defaults;
}

}  // namespace game
