/*
 * Sweeps a scroll view between two positions frame by frame, and starts an object's authored
 * tweens by id.
 */
#include "interaction/auto_scroll.hpp"

#include <algorithm>
#include <set>
#include <string>

#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/tween.hpp"

namespace game {

sk::Routine AutoScroll(sk::Obj srollRect, float startPosition, float endPosition, float duration,
                       double firstWait) {
    co_await sk::seconds(firstWait);
    sk::log_debug("L");
    float t = 0;
    do {
        t += sk::delta_time() / duration;
        // The last step can carry t past 1; the clamp stops the view at endPosition.
        const float at = sk::lerp(startPosition, endPosition, std::clamp(t, 0.0f, 1.0f));
        auto& view = srollRect.scroll();
        view.set_horizontal(at);
        view.set_vertical(at);
        co_await sk::next_frame();
    } while (t < 1);
}

void play_tweens_of(sk::Obj o) {
    // Collecting into a set first means tweens sharing an id cause one play call, made after the
    // walk over the tween list ends.
    std::set<std::string> ids;
    for (const sk::Tween& t : sk::engine().tweens.all())
        if (t.authored && t.target == o.id() && !t.id.empty()) ids.insert(t.id);
    for (const std::string& id : ids) sk::tw::play(id);
}

}  // namespace game
