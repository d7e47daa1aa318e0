#pragma once
// Tweens: timed changes of an object's position, rotation, scale or sprite colour.
//
//   sk::tw::move(find("bowl"), {0, -1, 0}, 0.5f).ease(sk::Ease::OutBack).on_complete([]{...});
//   sk::tw::play("27");            // start the scene's authored tweens with id "27"
//
// A tween reads its start value when it starts (after its delay). One created during a frame,
// with duration 0 too, applies in that frame's tween phase; of two tweens writing the same
// property, the one created later wins. Tweens die with their target.
//
// Time: a tween's clock starts in the tween phase of the frame it was created in (it advances
// by 0 there), so at 60 Hz a 1 s tween created in frame N ends in frame N + 60.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace sk {

struct Binding;

// clang-format off
enum class Ease : uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
    Spring,
};
// clang-format on

/// The eased progress for t in 0..1 (t is clamped); exactly 0 at 0 and exactly 1 at 1.
float ease(Ease e, float t);
/// Accepts "outQuad", "OutQuad", "easeOutQuad", "linear", "spring" (case-insensitive).
bool parse_ease(std::string_view s, Ease& out);
/// The name in the scene files' spelling ("outQuad", "linear").
const char* to_string(Ease e);

enum class LoopType : uint8_t { Restart, Yoyo };

// clang-format off
enum class TweenProp : uint8_t {
    Move, MoveX, MoveY, LocalMove, LocalMoveX, LocalMoveY,
    Rotate, RotateFull, Scale, ShakeScale, Jump, Fade, Colour,
};
// clang-format on

enum class TweenState : uint8_t { Idle, Delay, Running, Done };

/// A tween's settings (what add() takes) and, read back through find(), its state.
///
/// The end value by property:
///   Move, LocalMove, Rotate, RotateFull, Scale, Jump: `to`;  MoveX, LocalMoveX: `to.x`;
///   MoveY, LocalMoveY: `to.y`;  Fade: `cto.a`;  Colour: `cto`;
///   ShakeScale: `to` is the strength per axis, p1 the vibrato (shakes per second), p2 the
///   randomness in degrees;  Jump: p1 the jump power (height), p2 the number of jumps.
/// `from` / `cfrom` hold the start value once the tween has started.
struct Tween {
    uint32_t uid = 0;
    ObjectId target;
    TweenProp prop = TweenProp::Move;
    TweenState state = TweenState::Delay;  // authored tweens are created Idle
    Ease ease = Ease::OutQuad;
    LoopType loop_type = LoopType::Restart;
    bool paused = false;
    bool authored = false;
    int loops = 1;  // plays; -1: forever
    int loops_done = 0;
    float duration = 0, delay = 0;
    double elapsed = 0;  // seconds since the start (negative while the delay runs)
    Vec3 from, to;
    Color cfrom, cto;
    float p1 = 0, p2 = 0;
    uint32_t seed = 0;  // shake pattern; 0: taken from the tween's uid
    std::string id;
    std::function<void()> on_complete;
    std::vector<std::shared_ptr<Binding>> bindings;  // authored completions
};

class TweenSystem;

/// Handle for setting a new tween's options right after creating it. An empty handle (the
/// target did not exist) ignores every call.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(TweenSystem* s, uint32_t uid) : s_(s), uid_(uid) {}
    TweenRef& delay(float d);
    TweenRef& ease(Ease e);
    /// count: number of plays (1 = once); -1 forever.
    TweenRef& loops(int count, LoopType type = LoopType::Restart);
    TweenRef& on_complete(std::function<void()> fn);
    TweenRef& id(std::string id);
    uint32_t uid() const { return uid_; }
    /// The tween as it stands now; empty once it has finished (code tweens) or died.
    std::optional<Tween> get() const;

private:
    TweenSystem* s_ = nullptr;
    uint32_t uid_ = 0;
};

class Engine;

class TweenSystem {
public:
    explicit TweenSystem(Engine& e) : e_(e) {}

    /// Adds a tween. Authored tweens keep the state they are given: Idle waits for play(id),
    /// Delay starts at once (the scene's autoplay tweens).
    TweenRef add(Tween t);
    /// A copy of the tween's settings and state; empty when there is no such tween.
    std::optional<Tween> find(uint32_t uid) const;

    /// Starts authored tweens with this id that have not started; resumes paused ones.
    void play(const std::string& id);
    void pause(const std::string& id);
    void pause_target(ObjectId target);
    /// Drops the object's tweens now (one pass over every tween).
    void kill_target(ObjectId target);
    /// An object went away: its tweens are dropped by the next sweep, all of them in one pass
    /// however many objects went; until then no call sees them.
    void target_gone() { orphans_ = true; }
    /// Drops the tweens of objects that went away and closes the gaps (once a frame).
    void sweep();

    /// Whether a move tween (a move, a move along one axis, local or not, or a jump) is under
    /// way on the object or on one of its ancestors: in its delay or running, not paused and
    /// not looping for ever.
    bool moving(ObjectId target) const;
    /// The world matrix the object will have once those move tweens have ended; rotations and
    /// scales are taken as they are now. Without any it is the world matrix of now.
    Affine resting_matrix(ObjectId target) const;
    /// The world position the object comes to rest at (resting_matrix's translation).
    Vec3 resting_position(ObjectId target) const { return resting_matrix(target).t; }
    void clear();

    /// The tween phase of the frame.
    void update(float dt);
    /// Tweens that have not finished (finished authored tweens are kept, but not counted).
    size_t live_count() const;
    /// Copies of every stored tween, in creation order.
    std::vector<Tween> all() const;

    /// Completion calls made by the scene's authored tweens go through this.
    std::function<void(const Binding&)> call_binding;

private:
    // What the tween phase touches each frame, one cache line per tween. Start and end values
    // live in a/b: xyz for positions, angles and scales, rgba for colours; a[3]/b[3] carry the
    // jump's power and count and the shake's vibrato and randomness.
    struct alignas(64) Slot {
        ObjectId target;
        double elapsed = 0;
        float duration = 0, inv = 0;  // inv: 1 / duration, or 0
        float a[4] = {0, 0, 0, 0};
        float b[4] = {0, 0, 0, 0};
        int16_t loops = 1, done = 0;
        TweenProp prop = TweenProp::Move;
        TweenState state = TweenState::Delay;
        Ease ease = Ease::OutQuad;
        uint8_t flags = 0;
    };
    // The rest, read only when a tween starts, completes, or is looked up.
    struct Extra {
        uint32_t uid = 0;
        std::string id;
        std::function<void()> on_complete;
        std::vector<std::shared_ptr<Binding>> bindings;
        float delay = 0;
        uint32_t seed = 0;
    };
    enum : uint8_t { kPaused = 1, kAuthored = 2, kDead = 4, kYoyo = 8, kFresh = 16 };

    friend class TweenRef;
    int index_of(uint32_t uid) const;
    bool under_way(const Slot& s) const;
    /// Neither dropped nor left behind by its object.
    bool alive(const Slot& s) const;
    void step(size_t i, float dt, ObjectData* d);
    void settle(size_t i, ObjectData& d);
    void begin(Slot& s, ObjectData& d);
    void apply(const Slot& s, ObjectData& d, float t, size_t i);
    void finish(size_t i);
    void drop(size_t i);
    void compact();
    Tween snapshot(size_t i) const;

    Engine& e_;
    std::vector<Slot> slots_;
    std::vector<Extra> extra_;
    std::vector<size_t> late_;  // played during the phase after their turn had passed
    size_t first_dead_ = SIZE_MAX;
    size_t walk_ = 0;  // while updating: the tweens below it have had their turn
    uint32_t next_uid_ = 1;
    bool updating_ = false;
    bool orphans_ = false;  // objects went away since the last sweep
};

/// Values of the key-value form ("x", "y", "position", "scale", "time", "delay", "easetype",
/// "looptype", "islocal").
using KValue = std::variant<float, Vec3, std::string, bool>;
using KV = std::vector<std::pair<std::string, KValue>>;

namespace tw {
TweenRef move(Obj o, Vec3 to, float duration);
TweenRef move_x(Obj o, float x, float duration);
TweenRef move_y(Obj o, float y, float duration);
TweenRef local_move(Obj o, Vec3 to, float duration);
TweenRef local_move_x(Obj o, float x, float duration);
TweenRef local_move_y(Obj o, float y, float duration);
/// Shortest way (350 -> 10 turns +20), or through the full difference (350 -> 10 turns -340).
/// Either way it ends at exactly the angles given.
TweenRef rotate(Obj o, Vec3 euler, float duration, bool full_difference = false);
TweenRef scale(Obj o, Vec3 to, float duration);
/// Shakes the scale around its start and ends back at the start. vibrato: shakes per second;
/// randomness: how far, in degrees, each shake's direction strays from the opposite of the last.
TweenRef shake_scale(Obj o, float duration, Vec3 strength, int vibrato = 10, float randomness = 90);
/// Hops from the start to `end`; each of the `jumps` hops rises `power` above the straight line.
TweenRef jump(Obj o, Vec3 end, float power, int jumps, float duration);
TweenRef fade(Obj o, float alpha, float duration);
TweenRef color(Obj o, Color c, float duration);

void play(const std::string& id);
void pause(const std::string& id);
void pause_target(Obj o);

/// Key-value form: move to "x" / "y" / "position" ("islocal" for local); "time" (default
/// 1 s), "delay", "easetype" (default out-expo), "looptype" none / loop / pingPong (the loops
/// run forever). Keys are matched without regard to case.
TweenRef move_to(Obj o, const KV& kv);
/// "scale" as a vector or one number for all axes, with the same timing keys as move_to.
TweenRef scale_to(Obj o, const KV& kv);
}  // namespace tw

}  // namespace sk
