#pragma once
// The mixing step that the cupcake's batter and the slice's dough both play: a bowl chosen
// from a bar, ingredient bars that reveal their packs one after another, packs poured into
// the bowl (tipped, spooned, cracked or dropped in), and a blender held in the bowl until the
// swirl is smooth. Each recipe keeps its own names, numbers and order in small tables; the
// moves themselves are written here once.

#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/behaviour.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"
#include "platform/routine.hpp"
#include "platform/tween.hpp"

namespace game::mixing {

constexpr sk::Vec3 kFull{1, 1, 1};
constexpr sk::Vec3 kNone{0, 0, 0};

/// Sparkles "sp" with the named sound: a layer has settled, or the batter is smooth.
void sparkle(std::string_view sound);

/// Takes the drag class T off an object (nothing when it has none).
template <class T>
void disarm(sk::Obj o) {
    o.remove<T>();
}
/// Gives an object a fresh drag class T.
template <class T>
void hand_on(sk::Obj o) {
    o.add<T>();
}
using Handover = void (*)(sk::Obj);

// ---- the controller's sequences ------------------------------------------------------------

/// A pack's place on the table and the delay of its jump there.
struct PackJump {
    const char* pack;
    sk::Vec3 place;
    float delay;
};

struct BowlSwap {
    float back_x;                     // where the bowl comes back in
    std::span<const PackJump> jumps;  // started in this order
    const char* hint;                 // shown once the packs are out
    float last_wait;                  // after the hint is shown; 0: the sequence ends there
    void (*dress)(const std::string& s, const std::string& bow);  // puts the chosen looks on
};

/// The bowl slides out, comes back in the chosen looks, the bar goes, the packs jump onto the
/// table, the first three bars rise, and the hint shows.
sk::Routine bowl_swap(const BowlSwap& swap, std::string s, std::string bow);

/// The blender choice: its bar sweeps (a routine of `owner`), the choice bars rise, the bowl
/// steps aside at once to bowl_x and the blender button goes off.
void open_blender_choice(sk::Behaviour& owner, const char* scroll, float bowl_x);

/// The blender slides out (rearm runs when it is out), tween "15" plays, it comes back in the
/// chosen look, and the choice bars go down.
sk::Routine blender_swap(const char* blender, std::string look, void (*rearm)());

/// The egg over the bowl plays its clip ("" its default), its layer grows after 2 s, and
/// tween "6" plays.
void crack_egg(const std::string& clip);

/// Plays the pack's hint (when it has one) and makes the packs draggable with a fresh T.
template <class T>
void arm(const char* hint, std::initializer_list<const char*> packs);

// ---- the bars ------------------------------------------------------------------------------

/// A bar brought up to y = -3.9 by another bar's rule.
struct Rise {
    const char* bar;
    float time;
};

struct BarRule {
    const char* bar;
    const char* pack;
    const char* log;
    const char* next;  // the bar that gets the drag next, none for the last
    std::span<const Rise> rises;
    bool spoon;  // its pack is poured with the spoon "spon", which shows now
    bool last;   // the shelf goes, tween "1" plays and the first pack is armed
};

struct BarChain {
    std::span<const BarRule> rules;  // the first is the one that takes the hint away
    const char* hint;                // none: the chain leaves every hint alone
    Handover give_next;              // the next bar's drag class
    Handover let_go;                 // takes the class off a bar that found its pack; may be null
    Handover rearm_first;            // a fresh pack class on "baking_rect"; null: none
};

/// The chain's rule for that bar, or null.
const BarRule* bar_rule_for(const BarChain& chain, std::string_view bar);

/// The bar grows while it is carried; over its own pack it reveals the pack and hands on.
void bar_rule(const BarChain& chain, const BarRule& rule, sk::Obj bar, sk::Vec3 point);

// ---- the blender ---------------------------------------------------------------------------

struct BlenderMix {
    const char* mixing;      // the swirl in the bowl
    const char* done;        // the sprite name the swirl shows when the batter is smooth
    const char* motor;       // the blender's sound; none: a quiet blender
    bool motor_stops;        // stopped when the blender is done or lifted, else paused
    const char* done_sound;  // with the sparkles when it is done; none: no sparkles
    std::span<const char* const> layers;  // shrink over 1 s (baking and flour go at once)
};

/// One frame of the blender held in the bowl: it mixes, or, once the swirl is smooth, says so.
/// first_time_done answers whether the smooth swirl is celebrated on this frame: a finished
/// blender held still sparkles once per press, not on every frame.
void blender_in_bowl(const BlenderMix& mix, sk::Obj blender,
                     const std::function<bool()>& first_time_done);
/// The blender is lifted: it stands up, the beaters and the swirl stop where they are.
void blender_lifted(const BlenderMix& mix, sk::Obj blender);

// ---- the pours -----------------------------------------------------------------------------

/// The packs that are held over the bowl and tipped.
struct TipPour {
    const char* pack;
    const char* hint;  // the tween that has been pointing at the pack
    sk::Vec3 over;     // where the pack is held over the bowl
    float move_time;
    float tilt_time;
    const char* particles;
    const char* sound;
    const char* layer;
    float grow_time, grow_delay;
    float back_time, back_delay;  // upright again; back_delay < 0: it stays tipped
    const char* after;            // the tween played once the pour has started
    const char* also_disarm;      // another object whose pack class goes with the pour
    bool brings_blender;          // the blender button comes in 6 s later
};

struct EggPour {
    const char* hint;
    const char* after;
    float grow_time, grow_delay;  // "egg0" shows over the bowl
};

struct SpoonPour {
    const char* hint;
    const char* sound;
    const char* after[2];
};

struct ButterPour {
    const char* hint;
    const char* sound;
    bool sound_each_cube;     // the sound starts with every cube, else once
    const char* also_disarm;  // another object whose pack class goes with the pour
    const char* after;
    bool brings_blender;
};

void tip_pour(const TipPour& p, sk::Obj pack, Handover disarm, void (*done)());
void pour_egg(const EggPour& p, sk::Obj pack, Handover disarm);
void pour_spoon(const SpoonPour& p, sk::Obj spoon, Handover disarm, void (*done)());
void pour_butter(const ButterPour& p, sk::Obj pack, Handover disarm, void (*done)());

/// The blender button comes in 6 s from now.
void bring_blender_button();

/// A recipe's pours, each tested against "bowl" for the pack of its name.
struct PourRules {
    std::span<const TipPour> tips;
    EggPour egg;        // "egg_rect"
    SpoonPour spoon;    // "spon"
    ButterPour butter;  // "butter_rect"
    Handover disarm;    // takes the recipe's pack class off an object
    void (*done)();     // the completion of every layer a pour grows
};

/// Runs every pour whose pack is the dragged one and whose test point is in the bowl.
void pour_rules(const PourRules& rules, sk::Obj pack, sk::Vec3 point);

template <class T>
void arm(const char* hint, std::initializer_list<const char*> packs) {
    if (hint) sk::tw::play(hint);
    for (const char* p : packs) sk::find(p).add<T>();
}

}  // namespace game::mixing
