/*
 * Turns a tap inside kCream into a copy of one Items entry, picked by GameManager's Spr, placed at
 * the tapped point with z 0 and hung under "cream".
 */
#include "recipes/cupcake/sprinkle_scrip.hpp"

#include <string>

#include "game_state/game_manager.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "recipes/cupcake/cuptuping.hpp"

namespace game {

const TapRect sprinkle_scrip::kCream{-1.31f, 1.44f, -0.67f, 1.09f};

void sprinkle_scrip::on_tap(sk::Vec3 w) {
    if (!kCream.contains(w)) return;
    const int32_t kind = GameManager::Instance().Spr;
    if (kind < 0 || kind >= static_cast<int32_t>(Items.size())) {
        // A kind the jar does not hold: the tap scatters nothing and the hand stays.
        sk::log_error("sprinkle kind " + std::to_string(kind) + " is not one of the " +
                      std::to_string(Items.size()) + " kinds on " + object().name());
        return;
    }
    if (auto* scene = sk::find_first<cuptuping>()) scene->take_hint_away("f2");
    sk::Obj bit = sk::instantiate(Items[static_cast<size_t>(kind)], {w.x, w.y, 0});
    bit.set_parent(sk::find("cream"), true);
    play_sound("cli");
    // Missed taps count in i as well: after one tap beside the cream, the first one on it already
    // finds i at 2 and plays "112".
    if (i > 1) sk::tw::play("112");
}

static sk::AutoRegister reg([](sk::Registry& r) {
    add_touch_class<sprinkle_scrip>(r, "sprinkle_scrip").field("Items", &sprinkle_scrip::Items);
});

}  // namespace game
