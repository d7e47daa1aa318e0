#pragma once
// Tweens: timed changes of an object's position, rotation, scale or sprite colour.
//
//   sk::tw::move(find("bowl"), {0, -1, 0}, 0.5f).ease(sk::Ease::OutBack).on_complete([]{...});
//   sk::tw::play("27");            // start the scene's authored tweens with id "27"
//
// A tween reads its start value when it starts (after its delay). One created during a frame,
// with duration 0 too, applies in that frame's tween phase; of two tweens writing the same
// property, the one created later wins. Tweens die with their target.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace sk {

struct Binding;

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

float ease(Ease e, float t);
/// Accepts "outQuad", "OutQuad", "easeOutQuad", "linear", "spring" (case-insensitive).
bool parse_ease(std::string_view s, Ease& out);

enum class LoopType : uint8_t { Restart, Yoyo };

enum class TweenProp : uint8_t {
    Move, MoveX, MoveY, LocalMove, LocalMoveX, LocalMoveY,
    Rotate, RotateFull, Scale, ShakeScale, Jump, Fade, Colour,
};

enum class TweenState : uint8_t { Idle, Delay, Running, Done };

struct Tween {
    uint32_t uid = 0;
    ObjectId target;
    TweenProp prop = TweenProp::Move;
    TweenState state = TweenState::Delay;
    Ease ease = Ease::OutQuad;
    LoopType loop_type = LoopType::Restart;
    bool paused = false;
    bool authored = false;
    bool killed = false;
    int loops = 1;  // -1: forever
    int loops_done = 0;
    float duration = 0, delay = 0, elapsed = 0;
    Vec3 from, to;
    Color cfrom, cto;
    // shake: strength in to, vibrato, randomness; jump: power, jumps
    float p1 = 0, p2 = 0;
    uint32_t seed = 1;
    std::string id;
    std::function<void()> on_complete;
    std::vector<Binding*> bindings;  // authored completions
};

class TweenSystem;

/// Handle for setting a new tween's options right after creating it.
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
    Tween* get() const;

private:
    TweenSystem* s_ = nullptr;
    uint32_t uid_ = 0;
};

class Engine;

class TweenSystem {
public:
    explicit TweenSystem(Engine& e) : e_(e) {}

    TweenRef add(Tween t);
    Tween* find(uint32_t uid);

    /// Starts authored tweens with this id that have not started; resumes paused ones.
    void play(const std::string& id);
    void pause(const std::string& id);
    void pause_target(ObjectId target);
    void kill_target(ObjectId target);
    void clear();

    /// The tween phase of the frame.
    void update(float dt);
    size_t live_count() const;
    const std::vector<Tween>& all() const { return tweens_; }

    /// Completion calls made by the scene's authored tweens go through this.
    std::function<void(const Binding&)> call_binding;

private:
    bool step(Tween& t, float dt);  // returns true when it completed this step
    void apply(Tween& t, float k);
    void begin(Tween& t);

    Engine& e_;
    std::vector<Tween> tweens_;
    uint32_t next_uid_ = 1;
    bool updating_ = false;
};

/// Values of the key-value form ("x", "position", "scale", "time", "delay", "easetype",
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
TweenRef rotate(Obj o, Vec3 euler, float duration, bool full_difference = false);
TweenRef scale(Obj o, Vec3 to, float duration);
/// Shakes the scale around its start and ends back at the start.
TweenRef shake_scale(Obj o, float duration, Vec3 strength, int vibrato = 10,
                     float randomness = 90);
TweenRef jump(Obj o, Vec3 end, float power, int jumps, float duration);
TweenRef fade(Obj o, float alpha, float duration);
TweenRef color(Obj o, Color c, float duration);

void play(const std::string& id);
void pause(const std::string& id);
void pause_target(Obj o);

/// Key-value form: move to "x" / "y" / "position"; default time 1 s, ease out-expo.
TweenRef move_to(Obj o, const KV& kv);
TweenRef scale_to(Obj o, const KV& kv);
}  // namespace tw

}  // namespace sk
