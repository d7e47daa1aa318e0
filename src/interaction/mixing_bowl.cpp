/*
 * Plays a mixing step by starting tweens, sounds and clips on scene objects found by name, with
 * the varying names and numbers taken from the caller's tables. Bars reveal packs and arm the next
 * bar, packs pour into the bowl and lose their drag class, and the blender works until the swirl's
 * sprite bears the finished name. No progress is stored here: it is read back from the scene
 * itself. Tweens run on after a function returns, so later steps hang on delays, waits and
 * completion callbacks.
 */
#include "interaction/mixing_bowl.hpp"

#include <algorithm>

#include "game_state/game_manager.hpp"
#include "interaction/auto_scroll.hpp"
#include "interaction/drag_pattern.hpp"

namespace game::mixing {

void sparkle(std::string_view sound) {
    sk::find("sp").particles().play();
    play_sound(sound);
}

// ---- the controller's sequences ------------------------------------------------------------

sk::Routine bowl_swap(const BowlSwap& swap, std::string s, std::string bow) {
    // The looks are taken by value because they are read after a wait, when the caller's strings
    // may be gone; swap is only a reference and must outlive the whole routine.
    const sk::Obj bowl = sk::find("bowl");
    sk::tw::move_x(bowl, 7.91f, 0.5f);
    co_await sk::seconds(0.7);

    // The slide out took 0.5 s of the 0.7 s wait, so the bowl has come to rest at 7.91 and changes
    // its look there.
    sk::tw::move_x(bowl, swap.back_x, 0.8f);
    swap.dress(s, bow);
    co_await sk::seconds(0.2);

    // A second bowl tapped while the first swaps in finds the bar already put away.
    if (const sk::Obj bar = sk::engine().try_find("bowl_bar")) bar.set_active(false);
    for (const PackJump& j : swap.jumps)
        sk::tw::jump(sk::find(j.pack), j.place, 1.5f, 1, 0.5f).delay(j.delay);
    for (const char* bar : {"baking_bar", "egg_bar", "flour_bar"})
        sk::tw::move_y(sk::find(bar), -3.9f, 0.2f);
    co_await sk::seconds(0.8);

    // The hint is gone already when the child took the first bar before choosing a bowl.
    if (const sk::Obj hint = sk::engine().try_find(swap.hint)) {
        sk::tw::scale(hint, kFull, 0);
        play_tweens_of(hint);
    }
    if (swap.last_wait > 0) co_await sk::seconds(swap.last_wait);
}

void open_blender_choice(sk::Behaviour& owner, const char* scroll, float bowl_x) {
    owner.start_routine(AutoScroll(sk::find(scroll), 0, 1, 2));
    sk::tw::move_y(sk::find("bar2"), -3.970548f, 0.1f);
    sk::tw::move_y(sk::find("blenderbar"), -4.1f, 0.1f);
    sk::tw::move_x(sk::find("bowl"), bowl_x, 0);
    sk::tw::move_x(sk::find("blender_btn"), 4.46f, 0.2f).delay(1);
}

sk::Routine blender_swap(const char* blender_name, std::string look, void (*rearm)()) {
    const sk::Obj blender = sk::find(blender_name);
    // This completes at 0.5 s, so rearm runs before the new look is set at 0.7 s.
    sk::tw::move_x(blender, 5.43f, 0.5f).on_complete(rearm);
    co_await sk::seconds(0.7);

    sk::tw::play("15");
    sk::tw::move_x(blender, 1.69f, 0.8f);
    blender.sprite().set(look);
    co_await sk::seconds(0.5);

    // The return slide still has 0.3 s of its 0.8 s to go, so the choice bars drop while the
    // blender is moving.
    sk::tw::move_y(sk::find("bar2"), -5.8f, 0.1f);
    sk::tw::move_y(sk::find("blenderbar"), -5.8f, 0.1f);
}

void crack_egg(const std::string& clip) {
    sk::find("egg0").animator().play(clip);
    sk::tw::scale(sk::find("egg_layer"), kFull, 2).delay(2);
    sk::tw::play("6");
}

// ---- the bars ------------------------------------------------------------------------------

const BarRule* bar_rule_for(const BarChain& chain, std::string_view bar) {
    auto it = std::find_if(chain.rules.begin(), chain.rules.end(),
                           [&](const BarRule& r) { return bar == r.bar; });
    // The result points into the chain's own table; bar_rule needs that to know the first rule by
    // its address.
    return it == chain.rules.end() ? nullptr : &*it;
}

void bar_rule(const BarChain& chain, const BarRule& rule, sk::Obj bar, sk::Vec3 point) {
    sk::tw::scale(bar, {1.5f, 1.5f, 0}, 0.1f);
    // Addresses are compared, so rule must be the element of chain.rules itself: a copy of the
    // first rule would leave the hint up. An earlier call may have destroyed the hint, hence
    // try_find.
    if (chain.hint && &rule == &chain.rules.front())
        if (sk::Obj hint = sk::engine().try_find(chain.hint)) sk::destroy(hint);
    if (!drop_test(point, rule.pack)) return;

    // let_go works on the dragged bar, so it has to run before that bar is destroyed below.
    if (chain.let_go) chain.let_go(bar);
    sk::log_debug(rule.log);
    sk::find(rule.pack).sprite().color = sk::Color{1, 1, 1, 1};
    if (rule.spoon) sk::tw::scale(sk::find("spon"), {1, 1, 0}, 0);
    if (rule.last) sk::find("bar").sprite().enabled = false;
    sk::destroy(bar);
    for (const Rise& r : rule.rises) sk::tw::move_y(sk::find(r.bar), -3.9f, r.time);
    if (rule.last) {
        sk::tw::play("1");
        if (chain.rearm_first) chain.rearm_first(sk::find("baking_rect"));
    }
    // give_next is called without a null test, unlike let_go and rearm_first, so a chain in which
    // a rule names a next bar must set it.
    if (rule.next) chain.give_next(sk::find(rule.next));
}

// ---- the blender ---------------------------------------------------------------------------

namespace {

void motor_off(const BlenderMix& mix) {
    if (!mix.motor) return;
    auto& motor = sk::find(mix.motor).audio();
    if (mix.motor_stops)
        motor.stop();
    else
        motor.pause();
}

}  // namespace

void blender_in_bowl(const BlenderMix& mix, sk::Obj blender,
                     const std::function<bool()>& first_time_done) {
    // The motor starts before the swirl is checked, so with a finished swirl motor_off has to
    // silence it again within the same call.
    if (mix.motor) {
        auto& motor = sk::find(mix.motor).audio();
        if (!motor.is_playing()) motor.play();
    }
    const sk::Obj mixing = sk::find(mix.mixing);
    // The running clip changes the swirl's sprite, and its name alone tells that mixing is over.
    // Taking the animator off keeps the finished sprite in place; a later call finds it already
    // gone, hence the has() test.
    if (mixing.sprite().name() == mix.done) {
        if (mixing.has(sk::Component::Animator)) mixing.remove(sk::Component::Animator);
        sk::find("blender_bar").animator().stop();
        motor_off(mix);
        // first_time_done is not asked at all when the mix has no done_sound.
        if (mix.done_sound && first_time_done()) sparkle(mix.done_sound);
        sk::tw::move_x(blender, 6.79f, 0.3f).delay(2);
        sk::tw::play("112");
        sk::log_debug("your animation end");
        return;
    }
    sk::tw::rotate(blender, {0, 0, 30}, 0.1f);
    sk::find("blender_bar").animator().play();
    for (const char* n : {"baking_layer", "flour_layer"})
        sk::tw::scale(sk::find(n), kNone, 0).delay(1);
    for (const char* n : mix.layers) sk::tw::scale(sk::find(n), kNone, 1).delay(1);
    // The swirl appears at 0.9 s and the layers start to go at 1 s, so the bowl is not left empty
    // in between.
    sk::tw::scale(mixing, kFull, 0).delay(0.9f);
    auto& clip = mixing.animator();
    clip.play();
    // Lifting the blender pauses this animator, so mixing again has to resume it.
    clip.resume();
}

void blender_lifted(const BlenderMix& mix, sk::Obj blender) {
    sk::tw::rotate(blender, {0, 0, 0}, 0.1f);
    sk::find("blender_bar").animator().stop();
    const sk::Obj mixing = sk::find(mix.mixing);
    // A finished swirl has lost its animator in blender_in_bowl, so there may be nothing to pause.
    if (mixing.has(sk::Component::Animator)) mixing.animator().pause();
    motor_off(mix);
}

// ---- the pours -----------------------------------------------------------------------------

void bring_blender_button() {
    sk::tw::move_x(sk::find("blender_btn"), 2.29f, 0.2f).delay(6);
}

void tip_pour(const TipPour& p, sk::Obj pack, Handover disarm, void (*done)()) {
    // Without its drag class the pack cannot be dragged into a second pour.
    disarm(pack);
    if (p.also_disarm) disarm(sk::find(p.also_disarm));
    sk::tw::pause(p.hint);
    sk::tw::move(pack, p.over, p.move_time);
    sk::tw::rotate(pack, {0, 0, 110}, p.tilt_time);
    sk::find(p.particles).particles().play();
    play_sound(p.sound);
    // done waits for the layer, not for the tilt: a delay of 1 s and a growth of 2 s would call it
    // at 3 s.
    sk::tw::scale(sk::find(p.layer), kFull, p.grow_time).delay(p.grow_delay).on_complete(done);
    if (p.back_delay >= 0) sk::tw::rotate(pack, {0, 0, 0}, p.back_time).delay(p.back_delay);
    sk::tw::play(p.after);
    if (p.brings_blender) bring_blender_button();
}

// No layer grows here, so there is no done callback: "egg0" only appears, and crack_egg plays its
// clip and grows "egg_layer".
void pour_egg(const EggPour& p, sk::Obj pack, Handover disarm) {
    disarm(pack);
    sk::tw::pause(p.hint);
    sk::tw::play(p.after);
    sk::tw::scale(sk::find("egg0"), kFull, p.grow_time).delay(p.grow_delay);
}

void pour_spoon(const SpoonPour& p, sk::Obj spoon, Handover disarm, void (*done)()) {
    sk::tw::pause(p.hint);
    disarm(spoon);
    const sk::Vec3 in_bowl{-0.13f, -0.01f, 0};
    const sk::Obj spoon_in_bowl = sk::find("spon1");
    sk::tw::move(spoon, in_bowl, 0);
    sk::tw::move(spoon_in_bowl, in_bowl, 0);
    sk::find("spon_partical").particles().play();
    play_sound(p.sound);
    // The two spoons trade places at one spot: "spon1" grows from 1.8 s to 2 s, and the dragged
    // spoon starts shrinking at 2 s, just when the other is full size.
    sk::tw::scale(spoon, kNone, 0.2f).delay(2);
    sk::tw::scale(spoon_in_bowl, kFull, 0.2f).delay(1.8f);
    sk::tw::scale(sk::find("suger_layer"), kFull, 2).delay(1).on_complete(done);
    for (const char* id : p.after) sk::tw::play(id);
}

void pour_butter(const ButterPour& p, sk::Obj pack, Handover disarm, void (*done)()) {
    sk::tw::pause(p.hint);
    if (p.also_disarm) disarm(sk::find(p.also_disarm));
    sk::tw::move(pack, {0.78f, 0.68f, 0}, 0.2f);
    if (!p.sound_each_cube) play_sound(p.sound);
    struct Cube {
        const char* layer;
        float time, delay;
    };
    // The cubes are full size at 1.1 s, 1.7 s and 2.3 s. Only the last carries done, so it is
    // called once, at 2.3 s; a cube added after it would need the index below moved.
    constexpr Cube kCubes[] = {
        {"butter_layer", 0.1f, 1}, {"butter_layer2", 0.2f, 1.5f}, {"butter_layer3", 0.3f, 2}};
    for (const Cube& c : kCubes) {
        auto grow = sk::tw::scale(sk::find(c.layer), kFull, c.time).delay(c.delay);
        if (&c == &kCubes[2]) grow.on_complete(done);
        if (p.sound_each_cube) play_sound(p.sound);
    }
    disarm(pack);
    sk::tw::play(p.after);
    if (p.brings_blender) bring_blender_button();
}

void pour_rules(const PourRules& r, sk::Obj pack, sk::Vec3 point) {
    const std::string& name = pack.name();
    // The name is tested first because drop_test also tells access mode which target was asked
    // about; a pack with no pour here never asks about the bowl.
    for (const TipPour& p : r.tips)
        if (name == p.pack && drop_test(point, "bowl")) tip_pour(p, pack, r.disarm, r.done);
    if (name == "egg_rect" && drop_test(point, "bowl")) pour_egg(r.egg, pack, r.disarm);
    if (name == "spon" && drop_test(point, "bowl")) pour_spoon(r.spoon, pack, r.disarm, r.done);
    if (name == "butter_rect" && drop_test(point, "bowl"))
        pour_butter(r.butter, pack, r.disarm, r.done);
}

}  // namespace game::mixing
