#include "menus/rating.hpp"

#include "game_state/game_manager.hpp"
#include "menus/links.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/services/services.hpp"

namespace game {

void RateUSDailouge::awake() {
    CallOut.set_active(false);
}

void RateUSDailouge::ShowCallOut() {
    sk::Prefs& prefs = sk::prefs();
    // Counted over the life of the installation; a stored value at the top of the range wraps
    // instead of overflowing.
    const auto count = static_cast<uint32_t>(prefs.get_int("ratecount"));
    prefs.set_int("ratecount", static_cast<int32_t>(count + 1u));
    if (prefs.get_int("ratecount") % 2 == 0) {
        CallOut.set_active(true);
        aSrc.audio().play();
    }
    GameManager::Instance().b_isRateCall = false;
}

void RateUSDailouge::CloseCallOut() {
    GameManager::Instance().b_isRateCall = true;
    CallOut.set_active(false);
}

void RateUSDailouge::RateUs() {
    // Once the grown-up is on their way to the store the call-out has done its work and makes
    // room for the scene's own buttons again. The gate outlives a scene change, so the call-out
    // is looked up again when it answers.
    open_link(link_settings().StoreDetailsUrlPrefix + package_identifier(), [self = object()] {
        if (auto* me = self.get<RateUSDailouge>()) me->CloseCallOut();
    });
}

RateMyAppAdvanced::~RateMyAppAdvanced() {
    unregister();
}

void RateMyAppAdvanced::on_destroy() {
    unregister();
}

void RateMyAppAdvanced::unregister() {
    if (sk::Services* s = engine_ ? engine_->services : nullptr) s->rating.clear_delegate(this);
}

void RateMyAppAdvanced::awake() {
    if (sk::Services* s = sk::engine().services)
        s->rating.set_delegate(this);
    else
        sk::log_error("RateMyAppAdvanced: no rating dialog to look after");
}

bool RateMyAppAdvanced::CanShowRateMyAppDialog() {
    return true;
}

void RateMyAppAdvanced::OnBeforeShowingRateMyAppDialog() {
    if (sk::Services* s = engine_ ? engine_->services : nullptr)
        s->rating.settings().message = "My own localised message";
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<RateUSDailouge>("RateUSDailouge")
        .field("CallOut", &RateUSDailouge::CallOut)
        .field("aSrc", &RateUSDailouge::aSrc)
        .op("ShowCallOut", &RateUSDailouge::ShowCallOut)
        .op("CloseCallOut", &RateUSDailouge::CloseCallOut)
        .op("RateUs", &RateUSDailouge::RateUs);
    r.add<RateMyAppAdvanced>("RateMyAppAdvanced");
});

}  // namespace game
