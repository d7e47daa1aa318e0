/*
 * Animates position, rotation, scale and sprite colour over time, from the tw calls that create a
 * tween to the calls made when it completes. A tween lives in two parallel vectors under one
 * index, slots_ for what the frame loop touches and extra_ for the rest. In update(), step() runs
 * the delay, begin() reads the start value, settle() turns the clock into progress, apply() writes
 * the object and finish() makes the completion calls. Those calls may add, play or kill tweens in
 * mid-walk, so removal only marks a slot, and compact() waits for the walk to end.
 */
#include "platform/tween.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine.hpp"

namespace sk {

namespace {

// Tolerance in seconds for the comparisons of a tween's clock with its delay and duration.
constexpr double kEps = 1e-6;  // so that 60 frames of 1/60 s make a whole second
constexpr float kPi = 3.14159265358979323846f;

// Four parabolas of the same curvature, each shifted to its own landing point and raised so that
// they join. The last one ends on 1: t = 1 becomes 0.125 / 2.75, and 7.5625 times its square is
// 0.015625, which with 0.984375 makes 1.
float out_bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

struct EaseName {
    const char* name;
    Ease ease;
};
// Serves both directions, parse_ease() and to_string(), so a new Ease needs a row here as well as
// a case in ease_of().
constexpr EaseName kEaseNames[] = {
    {"linear", Ease::Linear},           {"inQuad", Ease::InQuad},
    {"outQuad", Ease::OutQuad},         {"inOutQuad", Ease::InOutQuad},
    {"inCubic", Ease::InCubic},         {"outCubic", Ease::OutCubic},
    {"inOutCubic", Ease::InOutCubic},   {"inQuart", Ease::InQuart},
    {"outQuart", Ease::OutQuart},       {"inOutQuart", Ease::InOutQuart},
    {"inQuint", Ease::InQuint},         {"outQuint", Ease::OutQuint},
    {"inOutQuint", Ease::InOutQuint},   {"inSine", Ease::InSine},
    {"outSine", Ease::OutSine},         {"inOutSine", Ease::InOutSine},
    {"inExpo", Ease::InExpo},           {"outExpo", Ease::OutExpo},
    {"inOutExpo", Ease::InOutExpo},     {"inCirc", Ease::InCirc},
    {"outCirc", Ease::OutCirc},         {"inOutCirc", Ease::InOutCirc},
    {"inBack", Ease::InBack},           {"outBack", Ease::OutBack},
    {"inOutBack", Ease::InOutBack},     {"inElastic", Ease::InElastic},
    {"outElastic", Ease::OutElastic},   {"inOutElastic", Ease::InOutElastic},
    {"inBounce", Ease::InBounce},       {"outBounce", Ease::OutBounce},
    {"inOutBounce", Ease::InOutBounce}, {"spring", Ease::Spring},
};

// ASCII names compare without regard to case. The casts in the loop matter: std::tolower is
// undefined for a negative char.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Written with two products so that k = 0 gives exactly a and k = 1 exactly b for finite values. A
// k outside 0 to 1, as the back and elastic eases produce, extrapolates past the ends.
inline float mix(float a, float b, float k) {
    return a * (1 - k) + b * k;
}

/// An angle difference brought into (-180, 180].
inline float shortest(float d) {
    // For 270 the ceil is of 0.25, so one turn is taken off and -90 is left; for 180 it is of 0,
    // so 180 stays; -180 becomes 180.
    return d - 360.0f * std::ceil((d - 180.0f) / 360.0f);
}

/// A repeatable number in [0, 1) for a shake's i-th turn.
float hash01(uint32_t seed, uint32_t i) {
    // Seed and index fill separate halves of the 64-bit state, so two different pairs never start
    // from the same value.
    uint64_t z = (uint64_t(seed) << 32 | i) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the largest result is (2^24 - 1) / 2^24 and rounding
    // can't lift it to 1.
    return float(z >> 40) / float(1 << 24);
}

// Without a parent the local position is the world position, which spares the trip through Obj.
// set_world_position() takes the same shortcut.
Vec3 world_position(Engine& e, const ObjectData& d) {
    if (!d.parent.valid()) return d.local_pos;
    return Obj(&e, d.id).position();
}

void set_world_position(Engine& e, ObjectData& d, Vec3 p) {
    if (!d.parent.valid())
        d.local_pos = p;
    else
        Obj(&e, d.id).set_position(p);
}

}  // namespace

// --- eases ----------------------------------------------------------------------------------

namespace {

// Maps linear progress to eased progress. The two early returns pin the ends exactly, which some
// formulas miss: OutExpo at t = 1 would give 1 - 2^-10. In between, the result may leave 0 to 1
// for the back, elastic and spring curves, so callers must not assume a range.
inline float ease_of(Ease e, float t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    switch (e) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // The InOut curves run one formula per half, and the halves must meet at 0.5: here t =
            // 0.5 gives -1 + 3 * 0.5 = 0.5 from the second branch, the value the first one
            // approaches.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            float u = t - 1;
            return u * u * u + 1;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 2 * t - 2;
            return 0.5f * u * u * u + 1;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            float u = t - 1;
            return 1 - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8 * t * t * t * t;
            float u = t - 1;
            return 1 - 8 * u * u * u * u;
        }
        case Ease::InQuint:
            return t * t * t * t * t;
        case Ease::OutQuint: {
            float u = t - 1;
            return 1 + u * u * u * u * u;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16 * t * t * t * t * t;
            float u = t - 1;
            return 1 + 16 * u * u * u * u * u;
        }
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InExpo:
            return std::exp2(10 * (t - 1));
        case Ease::OutExpo:
            return 1 - std::exp2(-10 * t);
        case Ease::InOutExpo:
            return t < 0.5f ? std::exp2(20 * t - 10) / 2 : (2 - std::exp2(-20 * t + 10)) / 2;
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: {
            float u = t - 1;
            return std::sqrt(1 - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return (1 - std::sqrt(1 - 4 * t * t)) / 2;
            float u = 2 * t - 2;
            return (std::sqrt(1 - u * u) + 1) / 2;
        }
        // Dips below zero before it rises: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088,
        // so the property first moves away from its goal.
        case Ease::InBack: {
            constexpr float s = 1.70158f;
            return t * t * ((s + 1) * t - s);
        }
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            float u = t - 1;
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            constexpr float s = 1.70158f * 1.525f;
            float u = 2 * t;
            if (u < 1) return u * u * ((s + 1) * u - s) / 2;
            u -= 2;
            return (u * u * ((s + 1) * u + s) + 2) / 2;
        }
        case Ease::InElastic: {
            constexpr float c = 2 * kPi / 3;
            return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * c);
        }
        case Ease::OutElastic: {
            constexpr float c = 2 * kPi / 3;
            return std::exp2(-10 * t) * std::sin((10 * t - 0.75f) * c) + 1;
        }
        case Ease::InOutElastic: {
            constexpr float c = 2 * kPi / 4.5f;
            float s = std::sin((20 * t - 11.125f) * c);
            return t < 0.5f ? -(std::exp2(20 * t - 10) * s) / 2
                            : std::exp2(-20 * t + 10) * s / 2 + 1;
        }
        case Ease::InBounce:
            // An In bounce is the Out bounce played backwards and upside down; InOutBounce
            // squeezes one of each into half the time and half the height.
            return 1 - out_bounce(1 - t);
        case Ease::OutBounce:
            return out_bounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? (1 - out_bounce(1 - 2 * t)) / 2 : (1 + out_bounce(2 * t - 1)) / 2;
        // Passes the goal early and settles back onto it: t = 0.5 already gives about 1.05.
        case Ease::Spring: {
            float u = 1 - t;
            return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(u, 2.2f) + t) *
                   (1 + 1.2f * u);
        }
    }
    return t;
}

}  // namespace

float ease(Ease e, float t) {
    return ease_of(e, t);
}

// Accepts the names in the table with or without a leading "ease", in any case: "easeOutQuad" is
// cut to "OutQuad" and matches "outQuad". On failure out keeps its value, so a caller can load it
// with a default first, as read_kv() does.
bool parse_ease(std::string_view s, Ease& out) {
    // The size test keeps a bare "ease" whole, so it fails as an unknown name and not as an empty
    // one.
    if (s.size() > 4 && iequals(s.substr(0, 4), "ease")) s.remove_prefix(4);
    for (const auto& n : kEaseNames)
        if (iequals(s, n.name)) {
            out = n.ease;
            return true;
        }
    return false;
}

const char* to_string(Ease e) {
    for (const auto& n : kEaseNames)
        if (n.ease == e) return n.name;
    // Reached for a value that has no row in the table; the result is never null.
    return "?";
}

// --- handles --------------------------------------------------------------------------------

TweenRef& TweenRef::delay(float d) {
    // The index is looked up anew on each call because compact() shifts slots. A ref whose tween
    // is gone turns every setter into a no-op that can still be chained.
    int i = s_ ? s_->index_of(uid_) : -1;
    if (i < 0) return *this;
    // With 0 as the first argument std::max also turns a NaN into 0.
    d = std::max(0.0f, d);
    auto& s = s_->slots_[i];
    auto& x = s_->extra_[i];
    // Once the tween runs, elapsed counts play time, so shifting it would make the value jump; a
    // late change of delay is ignored.
    if (s.state == TweenState::Delay || s.state == TweenState::Idle) {
        // Elapsed is negative while waiting and reaches 0 when the delay is over. With a delay of
        // 1 and 0.25 s gone it is -0.75; a new delay of 2 makes it -1.75, so the time already
        // waited still counts.
        s.elapsed += x.delay - d;  // the delay counts from the tween's creation
        x.delay = d;
    }
    return *this;
}

TweenRef& TweenRef::ease(Ease e) {
    int i = s_ ? s_->index_of(uid_) : -1;
    if (i >= 0) s_->slots_[i].ease = e;
    return *this;
}

TweenRef& TweenRef::loops(int count, LoopType type) {
    int i = s_ ? s_->index_of(uid_) : -1;
    if (i < 0) return *this;
    auto& s = s_->slots_[i];
    // Any negative count means endless and is stored as -1; 0 becomes one play. The upper clamp
    // keeps the value inside int16_t, so 40000 becomes 32767.
    s.loops = int16_t(count < 0 ? -1 : std::clamp(count, 1, 32767));
    if (type == LoopType::Yoyo)
        s.flags |= TweenSystem::kYoyo;
    else
        s.flags &= ~TweenSystem::kYoyo;
    return *this;
}

TweenRef& TweenRef::on_complete(std::function<void()> fn) {
    int i = s_ ? s_->index_of(uid_) : -1;
    // Replaces an earlier callback. finish() takes the function out as it completes, so one set
    // after that is not called for that completion.
    if (i >= 0) s_->extra_[i].on_complete = std::move(fn);
    return *this;
}

TweenRef& TweenRef::id(std::string id) {
    int i = s_ ? s_->index_of(uid_) : -1;
    if (i >= 0) s_->extra_[i].id = std::move(id);
    return *this;
}

// Yields a copy, so changes to it don't reach the running tween; empty when the tween or its
// object is gone.
std::optional<Tween> TweenRef::get() const {
    if (!s_) return std::nullopt;
    return s_->find(uid_);
}

// --- the system -----------------------------------------------------------------------------

TweenRef TweenSystem::add(Tween t) {
    // Uids are handed out in rising order and entries are appended, which is what lets index_of()
    // use a binary search.
    const uint32_t uid = next_uid_++;
    Slot s;
    s.target = t.target;
    s.duration = std::max(0.0f, t.duration);
    // The reciprocal saves a division per frame. It is 0 for an instant tween, which settle()
    // handles before it would use it.
    s.inv = s.duration > 0 ? 1 / s.duration : 0;
    s.prop = t.prop;
    // Every state but Idle enters as Delay, even with no delay at all, so that begin() runs and
    // reads the start value. An Idle tween waits for play().
    s.state = t.state == TweenState::Idle ? TweenState::Idle : TweenState::Delay;
    s.ease = t.ease;
    s.loops = int16_t(t.loops < 0 ? -1 : std::clamp(t.loops, 1, 32767));
    float delay = std::max(0.0f, t.delay);
    s.elapsed = -double(delay);
    // kFresh makes step() skip dt once, so the phase that first sees the tween doesn't charge it
    // for time before it existed.
    s.flags = kFresh | (t.paused ? kPaused : 0) | (t.authored ? kAuthored : 0) |
              (t.loop_type == LoopType::Yoyo ? kYoyo : 0);
    switch (t.prop) {
        case TweenProp::Fade:
            s.b[3] = t.cto.a;
            break;
        case TweenProp::Colour:
            s.b[0] = t.cto.r, s.b[1] = t.cto.g, s.b[2] = t.cto.b, s.b[3] = t.cto.a;
            break;
        case TweenProp::ShakeScale:
        case TweenProp::Jump:
            // The two parameters go into the fourth components, which begin() leaves alone for
            // these properties: it writes only a[0] to a[2]. The target vector then follows
            // through the fallthrough.
            s.a[3] = t.p1;
            s.b[3] = t.p2;
            [[fallthrough]];
        default:
            s.b[0] = t.to.x, s.b[1] = t.to.y, s.b[2] = t.to.z;
            break;
    }
    Extra x;
    x.id = std::move(t.id);
    x.on_complete = std::move(t.on_complete);
    x.bindings = std::move(t.bindings);
    x.delay = delay;
    x.uid = uid;
    // Without a given seed one is derived from the uid, so different tweens shake differently
    // while the same order of creation repeats the same motion.
    x.seed = t.seed ? t.seed : uid * 2654435761u + 1;
    // Both vectors must grow together. The growth may move them, so a Slot reference held across a
    // call that can add tweens would dangle.
    slots_.push_back(s);
    extra_.push_back(std::move(x));
    return TweenRef(this, uid);
}

// A slot can outlive its object until the next sweep, hence the second test.
bool TweenSystem::alive(const Slot& s) const {
    return !(s.flags & kDead) && e_.data(s.target);
}

int TweenSystem::index_of(uint32_t uid) const {
    // Creation order is kept, so the uids rise along the vector.
    auto it = std::lower_bound(extra_.begin(), extra_.end(), uid,
                               [](const Extra& x, uint32_t u) { return x.uid < u; });
    if (it == extra_.end() || it->uid != uid) return -1;
    int i = int(it - extra_.begin());
    // Dead slots stay in the vector until compact(), so finding the uid is not enough.
    return alive(slots_[i]) ? i : -1;
}

// The tween is copied whole, strings and callbacks included, so this is no call for a tight loop.
std::optional<Tween> TweenSystem::find(uint32_t uid) const {
    int i = index_of(uid);
    if (i < 0) return std::nullopt;
    return snapshot(size_t(i));
}

Tween TweenSystem::snapshot(size_t i) const {
    const Slot& s = slots_[i];
    const Extra& x = extra_[i];
    Tween t;
    t.uid = x.uid;
    t.target = s.target;
    t.prop = s.prop;
    t.state = s.state;
    t.ease = s.ease;
    t.loop_type = (s.flags & kYoyo) ? LoopType::Yoyo : LoopType::Restart;
    t.paused = s.flags & kPaused;
    t.authored = s.flags & kAuthored;
    t.loops = s.loops;
    t.loops_done = s.done;
    t.duration = s.duration;
    t.delay = x.delay;
    t.elapsed = s.elapsed;
    // The same four floats are given out both as vectors and as colours; prop tells which pair has
    // meaning. The start values are those of the object only after begin() has run.
    t.from = {s.a[0], s.a[1], s.a[2]};
    t.to = {s.b[0], s.b[1], s.b[2]};
    t.cfrom = {s.a[0], s.a[1], s.a[2], s.a[3]};
    t.cto = {s.b[0], s.b[1], s.b[2], s.b[3]};
    if (s.prop == TweenProp::Jump || s.prop == TweenProp::ShakeScale) t.p1 = s.a[3], t.p2 = s.b[3];
    t.seed = x.seed;
    t.id = x.id;
    t.on_complete = x.on_complete;
    t.bindings = x.bindings;
    return t;
}

// Completed authored tweens are included, since finish() keeps them; live_count() leaves them out.
std::vector<Tween> TweenSystem::all() const {
    std::vector<Tween> out;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (alive(slots_[i])) out.push_back(snapshot(i));
    return out;
}

size_t TweenSystem::live_count() const {
    size_t n = 0;
    for (const auto& s : slots_)
        if (s.state != TweenState::Done && alive(s)) ++n;
    return n;
}

// Resumes every tween with this id, and starts those still Idle from the beginning of their delay.
// A Done tween only loses its pause flag and doesn't run again.
void TweenSystem::play(const std::string& id) {
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if ((s.flags & kDead) || extra_[i].id != id) continue;
        s.flags &= ~kPaused;
        if (s.state == TweenState::Idle) {
            s.state = TweenState::Delay;
            s.elapsed = -double(extra_[i].delay);
            s.flags |= kFresh;
            // Its turn in this tween phase has passed: it still starts in this phase.
            if (updating_ && i < walk_) late_.push_back(i);
        }
    }
}

// The clock stops where it is, in the delay as well as in a play, because step() returns before it
// adds dt.
void TweenSystem::pause(const std::string& id) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (extra_[i].id == id) slots_[i].flags |= kPaused;
}

void TweenSystem::pause_target(ObjectId target) {
    for (auto& s : slots_)
        if (s.target == target) s.flags |= kPaused;
}

namespace {
bool is_move(TweenProp p) {
    switch (p) {
        case TweenProp::Move:
        case TweenProp::MoveX:
        case TweenProp::MoveY:
        case TweenProp::LocalMove:
        case TweenProp::LocalMoveX:
        case TweenProp::LocalMoveY:
        case TweenProp::Jump:
            return true;
        default:
            return false;
    }
}
}  // namespace

// True for moves that will come to rest by themselves. Endless, paused and idle ones are left out,
// since no end position can be foretold for them.
bool TweenSystem::under_way(const Slot& s) const {
    return !(s.flags & (kDead | kPaused)) && s.loops != -1 && is_move(s.prop) &&
           (s.state == TweenState::Delay || s.state == TweenState::Running);
}

// The ancestors count too, because a moving parent carries the target along. Every level scans all
// slots, so the cost is depth times tweens.
bool TweenSystem::moving(ObjectId target) const {
    for (const ObjectData* d = e_.data(target); d; d = e_.data(d->parent))
        for (const Slot& s : slots_)
            if (s.target == d->id && under_way(s)) return true;
    return false;
}

// Foretells where the object will stand once the moves under way on it and its ancestors have
// ended. Rotation and scale are taken as they are now, even if tweens are changing them.
Affine TweenSystem::resting_matrix(ObjectId target) const {
    const ObjectData* d = e_.data(target);
    if (!d) return {};
    // The parent comes first, at its own resting place, because world targets are turned into
    // local ones against it below.
    const Affine parent = e_.data(d->parent) ? resting_matrix(d->parent) : Affine{};
    Vec3 local = d->local_pos;
    // In creation order, so that of two moves the later one has the last word, as it has
    // while they run.
    for (const Slot& s : slots_) {
        if (s.target != target || !under_way(s)) continue;
        // A yoyo that plays an even number of times ends where it began.
        const bool back = (s.flags & kYoyo) && s.loops % 2 == 0;
        // Its start isn't known before begin() reads it, but it will return to wherever it sets
        // out, so the position found so far stands.
        if (back && s.state == TweenState::Delay) continue;
        const float* end = back ? s.a : s.b;
        const Vec3 to{end[0], end[1], end[2]};
        switch (s.prop) {
            case TweenProp::LocalMove:
                local = to;
                break;
            case TweenProp::LocalMoveX:
                local.x = to.x;
                break;
            case TweenProp::LocalMoveY:
                local.y = to.y;
                break;
            default: {
                // World moves are applied in world space and brought back. For MoveX and MoveY
                // this keeps the other coordinates, which can't be done in local space under a
                // rotated parent.
                Vec3 world = parent.apply(local);
                if (s.prop == TweenProp::MoveX)
                    world.x = to.x;
                else if (s.prop == TweenProp::MoveY)
                    world.y = to.y;
                else
                    world = to;
                local = parent.inverse().apply(world);
            }
        }
    }
    return parent * Affine::trs(local, d->local_rot, d->local_scale);
}

// Kills without completing: neither callback nor bindings are called. During an update the slots
// are only marked, and update() compacts at its end.
void TweenSystem::kill_target(ObjectId target) {
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].target == target) drop(i);
    if (!updating_) compact();
}

void TweenSystem::sweep() {
    // The scan over all targets is done only when the flag asks for it; the compaction of slots
    // already marked happens either way.
    if (orphans_) {
        orphans_ = false;
        for (size_t i = 0; i < slots_.size(); ++i)
            if (!e_.data(slots_[i].target)) drop(i);
    }
    if (!updating_) compact();
}

void TweenSystem::clear() {
    for (size_t i = 0; i < slots_.size(); ++i) drop(i);
    if (!updating_) compact();
}

// Marks and nothing more, so indices held by update() and late_ stay valid. first_dead_ keeps the
// lowest marked index, where compact() can start.
void TweenSystem::drop(size_t i) {
    if (slots_[i].flags & kDead) return;
    slots_[i].flags |= kDead;
    first_dead_ = std::min(first_dead_, i);
}

// Closes the gaps in one pass and keeps the order, on which index_of() and the last-one-wins rule
// of moves depend. With A, dead B and C, C moves to index 1 and the size becomes 2. Must not run
// during an update.
void TweenSystem::compact() {
    if (first_dead_ == SIZE_MAX) return;
    size_t w = first_dead_;
    for (size_t r = first_dead_; r < slots_.size(); ++r) {
        if (slots_[r].flags & kDead) continue;
        if (w != r) {
            slots_[w] = slots_[r];
            extra_[w] = std::move(extra_[r]);
        }
        ++w;
    }
    slots_.resize(w);
    extra_.resize(w);
    first_dead_ = SIZE_MAX;
}

void TweenSystem::update(float dt) {
    static_assert(sizeof(Slot) == 64, "one cache line per tween");
    // Negative and NaN steps become 0. A zero step still lets fresh tweens begin.
    if (!(dt > 0)) dt = 0;
    updating_ = true;
    walk_ = 0;
    size_t i = 0;
    for (;;) {
        // The size is read once per pass; tweens added by completions are picked up by the outer
        // loop, in this same phase.
        for (size_t n = slots_.size(); i < n; ++i) {
            // The objects of the tweens a little ahead: their lines arrive while these run.
            constexpr size_t kAhead = 12;
            if (i + kAhead < n) e_.prefetch(slots_[i + kAhead].target);
            Slot& s = slots_[i];
            ObjectData* d = e_.data(s.target);
            // The common case: a running tween inside one of its plays.
            if (d && s.state == TweenState::Running && !(s.flags & (kDead | kPaused | kFresh))) {
                s.elapsed += dt;
                // Zero-length tweens fail this test and the last moment of a play does too, so
                // ends, loops and completions are all left to settle().
                if (s.elapsed < s.duration - kEps) {
                    float t = float(s.elapsed) * s.inv;
                    if ((s.flags & kYoyo) && (s.done & 1)) t = 1 - t;
                    // The plain properties are written here; the rest go through apply().
                    const float k = ease_of(s.ease, t);
                    const float* a = s.a;
                    const float* b = s.b;
                    switch (s.prop) {
                        case TweenProp::Move:
                            // Under a parent the world position needs a conversion, so this leaves
                            // the switch for apply().
                            if (d->parent.valid()) break;
                            [[fallthrough]];
                        case TweenProp::LocalMove:
                            d->local_pos = {mix(a[0], b[0], k), mix(a[1], b[1], k),
                                            mix(a[2], b[2], k)};
                            continue;
                        case TweenProp::Scale:
                            d->local_scale = {mix(a[0], b[0], k), mix(a[1], b[1], k),
                                              mix(a[2], b[2], k)};
                            continue;
                        case TweenProp::RotateFull:
                            d->local_rot = {mix(a[0], b[0], k), mix(a[1], b[1], k),
                                            mix(a[2], b[2], k)};
                            continue;
                        case TweenProp::Fade:
                            if (d->sprite) d->sprite->color.a = mix(a[3], b[3], k);
                            continue;
                        default:
                            break;
                    }
                    apply(s, *d, t, i);
                    continue;
                }
                // The clock has already been advanced above, so this goes straight to settle();
                // step() would add dt a second time.
                settle(i, *d);
                continue;
            }
            step(i, dt, d);
        }
        if (i < slots_.size()) continue;  // completions made more
        if (late_.empty()) break;
        // Every existing slot now counts as passed, so an idle tween woken by a late one is queued
        // again and not lost.
        walk_ = i;
        std::vector<size_t> late;
        // Swapped out because the steps below may push to late_ while this list is being walked.
        late.swap(late_);
        for (size_t j : late) step(j, dt, e_.data(slots_[j].target));
    }
    // Must come before sweep(), which compacts only when no update is on.
    updating_ = false;
    sweep();
}

// Advances one tween that the fast path in update() didn't take. The object may be null, in which
// case the tween is dropped without completing.
void TweenSystem::step(size_t i, float dt, ObjectData* d) {
    Slot& s = slots_[i];
    if (s.flags & kDead) return;
    if (!d) {
        drop(i);
        return;
    }
    // Returning here leaves kFresh set, so a tween paused before its first phase still starts its
    // clock at the right place when resumed.
    if ((s.flags & kPaused) || s.state == TweenState::Idle || s.state == TweenState::Done) return;
    if (s.flags & kFresh)
        s.flags &= ~kFresh;  // the creation frame's phase: the clock starts here
    else
        s.elapsed += dt;
    if (s.state == TweenState::Delay) {
        // Time beyond the delay is carried into the play: a delay of 0.5 with steps of 0.2 leaves
        // 0.1 after the third counted step, and the first value written is the one for 0.1 s.
        if (s.elapsed < -kEps) return;
        begin(s, *d);
    }
    settle(i, *d);
}

// Expects elapsed to be up to date and adds nothing to it. Counts the plays that have ended,
// writes the value for what remains, and completes the tween when the last play is over.
void TweenSystem::settle(size_t i, ObjectData& d) {
    Slot& s = slots_[i];
    float t = 1;
    bool complete = false;
    // An instant tween jumps to its end and completes at once. An endless one never completes and
    // has its end value written again every phase.
    if (s.duration <= 0) {
        if (s.loops > 0) {
            // The index of the last play, not the count, so that its parity tells a yoyo which end
            // to stop at: with 2 loops it is 1, and the tween finishes at its start.
            s.done = int16_t(s.loops - 1);
            complete = true;
        }
    } else {
        double dur = s.duration;
        if (s.elapsed >= dur - kEps) {
            // One long step may end several plays. With a duration of 1, 3 loops, none done and
            // elapsed at 2.5, two have ended; done becomes 2, elapsed 0.5, and the third play is
            // half way.
            double ended = std::floor((s.elapsed + kEps) / dur);  // plays that ended by now
            if (s.loops > 0 && s.done + ended >= s.loops) {
                s.done = int16_t(s.loops - 1);
                complete = true;
            } else {
                int64_t n = int64_t(ended);
                // An endless tween keeps only the parity, all a yoyo needs, so the count can't
                // overflow int16_t.
                s.done = s.loops > 0 ? int16_t(s.done + n) : int16_t((s.done + n) & 1);
                s.elapsed -= double(n) * dur;
            }
        }
        // The tolerance can end a play slightly early and leave elapsed a hair below 0, which the
        // clamp evens out. On completion t stays exactly 1.
        if (!complete) t = std::clamp(float(s.elapsed) * s.inv, 0.0f, 1.0f);
    }
    if ((s.flags & kYoyo) && (s.done & 1)) t = 1 - t;
    apply(s, d, t, i);
    // Last, for two reasons: the callbacks must see the final value on the object, and they may
    // add tweens, after which s is no longer valid.
    if (complete) finish(i);
}

// Reads the start value when the delay ends and not at creation, so a delayed tween sets out from
// wherever others have left the object. Later loops reuse this start.
void TweenSystem::begin(Slot& s, ObjectData& d) {
    s.state = TweenState::Running;
    Vec3 v;
    switch (s.prop) {
        case TweenProp::Move:
        case TweenProp::MoveX:
        case TweenProp::MoveY:
        case TweenProp::Jump:
            v = world_position(e_, d);
            break;
        case TweenProp::LocalMove:
        case TweenProp::LocalMoveX:
        case TweenProp::LocalMoveY:
            v = d.local_pos;
            break;
        case TweenProp::Rotate:
        case TweenProp::RotateFull:
            v = d.local_rot;
            break;
        case TweenProp::Scale:
        case TweenProp::ShakeScale:
            v = d.local_scale;
            break;
        case TweenProp::Fade:
        case TweenProp::Colour: {
            if (!d.sprite) {
                // The tween runs on regardless: apply() skips a missing sprite, and completion
                // still comes on time.
                e_.log.error("tween on " + d.name + ": no sprite to colour");
                return;
            }
            const Color c = d.sprite->color;
            if (s.prop == TweenProp::Colour) s.a[0] = c.r, s.a[1] = c.g, s.a[2] = c.b;
            s.a[3] = c.a;
            return;
        }
    }
    s.a[0] = v.x, s.a[1] = v.y, s.a[2] = v.z;
}

// Writes the value for progress t, which settle() or update() has already reversed for a yoyo. The
// index is needed only for the shake's seed.
inline void TweenSystem::apply(const Slot& s, ObjectData& d, float t, size_t i) {
    const float k = ease_of(s.ease, t);
    const float* a = s.a;
    const float* b = s.b;
    auto mix3 = [&] { return Vec3{mix(a[0], b[0], k), mix(a[1], b[1], k), mix(a[2], b[2], k)}; };
    switch (s.prop) {
        case TweenProp::Move:
            set_world_position(e_, d, mix3());
            break;
        case TweenProp::MoveX:
        case TweenProp::MoveY: {
            int c = s.prop == TweenProp::MoveX ? 0 : 1;
            // The current position is read again each time and one axis replaced, so another tween
            // or the game can drive the other axis meanwhile.
            Vec3 p = world_position(e_, d);
            p[c] = mix(a[c], b[c], k);
            set_world_position(e_, d, p);
            break;
        }
        case TweenProp::LocalMove:
            d.local_pos = mix3();
            break;
        case TweenProp::LocalMoveX:
            d.local_pos.x = mix(a[0], b[0], k);
            break;
        case TweenProp::LocalMoveY:
            d.local_pos.y = mix(a[1], b[1], k);
            break;
        // Each angle takes the short way round. From 350 to 10 the difference is 20, so half way
        // gives 360; at the end the target itself is written, 10 and not 370.
        case TweenProp::Rotate:
            for (int c = 0; c < 3; ++c)
                d.local_rot[c] = k == 1 ? b[c] : a[c] + shortest(b[c] - a[c]) * k;
            break;
        case TweenProp::RotateFull:
            d.local_rot = mix3();
            break;
        case TweenProp::Scale:
            d.local_scale = mix3();
            break;
        case TweenProp::ShakeScale: {
            // A chain of turns between points around the start scale: each turn heads roughly
            // opposite the last, shrinking to nothing at the end.
            const int n = std::max(1, int(std::lround(a[3] * s.duration)));
            const uint32_t seed = extra_[i].seed;
            const float base = hash01(seed, 0) * 360;
            auto offset = [&](int j) {
                // The first and last points are the start scale itself, so the shake begins and
                // ends without a jump.
                if (j <= 0 || j >= n) return Vec3{};
                float m = 1 - float(j) / float(n);
                // The half turn per step makes consecutive points oppose each other, and b[3] is
                // the largest deviation from that in degrees. Every call recomputes the points
                // from the seed, so no state is kept between frames.
                float deg = base + 180.0f * float(j) + (hash01(seed, uint32_t(j)) * 2 - 1) * b[3];
                float r = deg * kPi / 180;
                float c = std::cos(r), sn = std::sin(r);
                return Vec3{b[0] * m * c, b[1] * m * sn, b[2] * m * c};
            };
            // Uses t and not k, so the tween's ease has no effect here. With 5 turns, t = 0.5
            // gives 2.5: half way between points 2 and 3.
            float pos = t * float(n);
            // At t = 1 the position equals n; holding j at n - 1 makes u = 1, which lands on the
            // last point.
            int j = std::min(n - 1, int(pos));
            float u = pos - float(j);
            Vec3 o0 = offset(j), o1 = offset(j + 1);
            d.local_scale = {a[0] + mix(o0.x, o1.x, u), a[1] + mix(o0.y, o1.y, u),
                             a[2] + mix(o0.z, o1.z, u)};
            break;
        }
        case TweenProp::Jump: {
            Vec3 p = mix3();
            const float hops = std::max(1.0f, b[3]);
            // The hops follow linear time while the path along the ground is eased. With 2 hops, t
            // = 0.25 gives f = 0.5, where 4 * f * (1 - f) is 1 and the height is the full a[3]; at
            // t = 1 f is 0 and the object stands on its target.
            float f = t * hops;
            f -= std::floor(f);
            p.y += a[3] * 4 * f * (1 - f);
            set_world_position(e_, d, p);
            break;
        }
        case TweenProp::Fade:
            if (d.sprite) d.sprite->color.a = mix(a[3], b[3], k);
            break;
        case TweenProp::Colour:
            if (d.sprite)
                d.sprite->color = {mix(a[0], b[0], k), mix(a[1], b[1], k), mix(a[2], b[2], k),
                                   mix(a[3], b[3], k)};
            break;
    }
}

void TweenSystem::finish(size_t i) {
    // Set before the calls below, as play() compares against it. The max keeps it from falling
    // back when a late tween with a low index completes.
    walk_ = std::max(walk_, i);  // what lies below has had its turn in this phase
    slots_[i].state = TweenState::Done;
    // Take the calls out first: they may add tweens and so move this one.
    auto fn = std::move(extra_[i].on_complete);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    extra_[i].on_complete = nullptr;
    // Copied, not moved: an authored tween keeps its bindings. The shared pointers also keep them
    // alive if a callback kills or clears tweens.
    std::vector<std::shared_ptr<Binding>> calls = extra_[i].bindings;
    // Dropped before the calls, so inside its own callback a tween made by the game can no longer
    // be found through its ref.
    if (!(slots_[i].flags & kAuthored)) drop(i);
    if (fn) fn();
    if (call_binding)
        for (const auto& b : calls)
            if (b) call_binding(*b);
}

// --- the game's calls -----------------------------------------------------------------------

namespace {

// The tween goes to the engine that owns the object. If the object tests false, an empty ref comes
// back and nothing is created.
TweenRef make(Obj o, TweenProp prop, float duration, Vec3 to, float p1 = 0, float p2 = 0,
              Color cto = {}) {
    if (!o) return {};
    Tween t;
    t.target = o.id();
    t.prop = prop;
    t.duration = duration;
    t.to = to;
    t.p1 = p1;
    t.p2 = p2;
    t.cto = cto;
    return o.engine()->tweens.add(std::move(t));
}

}  // namespace

namespace tw {

TweenRef move(Obj o, Vec3 to, float duration) {
    return make(o, TweenProp::Move, duration, to);
}
TweenRef move_x(Obj o, float x, float duration) {
    // The coordinate must sit in the component that apply() reads, 0 for x and 1 for y; the zeros
    // are never used.
    return make(o, TweenProp::MoveX, duration, {x, 0, 0});
}
TweenRef move_y(Obj o, float y, float duration) {
    return make(o, TweenProp::MoveY, duration, {0, y, 0});
}
TweenRef local_move(Obj o, Vec3 to, float duration) {
    return make(o, TweenProp::LocalMove, duration, to);
}
TweenRef local_move_x(Obj o, float x, float duration) {
    return make(o, TweenProp::LocalMoveX, duration, {x, 0, 0});
}
TweenRef local_move_y(Obj o, float y, float duration) {
    return make(o, TweenProp::LocalMoveY, duration, {0, y, 0});
}
// With full_difference the angles are mixed as given, so 0 to 720 spins twice. Without it the
// short way from 0 to 720 is no turn at all, and 720 is merely written at the end.
TweenRef rotate(Obj o, Vec3 euler, float duration, bool full_difference) {
    return make(o, full_difference ? TweenProp::RotateFull : TweenProp::Rotate, duration, euler);
}
TweenRef scale(Obj o, Vec3 to, float duration) {
    return make(o, TweenProp::Scale, duration, to);
}
TweenRef shake_scale(Obj o, float duration, Vec3 strength, int vibrato, float randomness) {
    // For a shake, to is the strength per axis and the two parameters are turns per second and the
    // angular spread in degrees.
    return make(o, TweenProp::ShakeScale, duration, strength, float(vibrato), randomness);
}
TweenRef jump(Obj o, Vec3 end, float power, int jumps, float duration) {
    return make(o, TweenProp::Jump, duration, end, power, float(jumps));
}
TweenRef fade(Obj o, float alpha, float duration) {
    // Only the alpha counts: add() takes nothing else from the colour for a fade.
    return make(o, TweenProp::Fade, duration, {}, 0, 0, {1, 1, 1, alpha});
}
TweenRef color(Obj o, Color c, float duration) {
    return make(o, TweenProp::Colour, duration, {}, 0, 0, c);
}

void play(const std::string& id) {
    // Ids are looked up in the current engine alone; without one the call does nothing.
    // pause_target() uses the object's own engine instead.
    if (auto* e = Engine::current()) e->tweens.play(id);
}
void pause(const std::string& id) {
    if (auto* e = Engine::current()) e->tweens.pause(id);
}
void pause_target(Obj o) {
    if (o) o.engine()->tweens.pause_target(o.id());
}

namespace {

/// The timing keys every key-value call shares, and the target keys it found.
struct KVTiming {
    float time = 1, delay = 0;
    Ease ease = Ease::OutExpo;
    int loops = 1;
    LoopType loop_type = LoopType::Restart;
    bool local = false;
    // These pointers refer into the KV handed to read_kv(), so the struct must not outlive it.
    // Null means the key was not given.
    const KValue* x = nullptr;
    const KValue* y = nullptr;
    const KValue* position = nullptr;
    const KValue* scale = nullptr;
};

// Keys match in any case. A bad key or value is logged and the default stays, so one mistake
// doesn't stop the tween. Target values are passed on unchecked, as their type depends on the
// call. The object must be valid, since its engine is used at once.
KVTiming read_kv(Obj o, const KV& kv, const char* call) {
    KVTiming r;
    Log& log = o.engine()->log;
    auto bad = [&](const std::string& key, const char* what) {
        log.error(std::string(call) + " on " + o.name() + ": key \"" + key + "\" " + what);
    };
    auto number = [&](const std::string& key, const KValue& v, float& out) {
        if (auto* f = std::get_if<float>(&v))
            out = *f;
        else
            bad(key, "needs a number");
    };
    for (const auto& [key, value] : kv) {
        if (iequals(key, "time")) {
            number(key, value, r.time);
        } else if (iequals(key, "delay")) {
            number(key, value, r.delay);
        } else if (iequals(key, "easetype")) {
            auto* s = std::get_if<std::string>(&value);
            if (!s || !parse_ease(*s, r.ease)) bad(key, "needs an ease name");
        } else if (iequals(key, "looptype")) {
            auto* s = std::get_if<std::string>(&value);
            if (s && iequals(*s, "none")) {
                r.loops = 1;
            } else if (s && iequals(*s, "loop")) {
                r.loops = -1;
                r.loop_type = LoopType::Restart;
            } else if (s && iequals(*s, "pingpong")) {
                r.loops = -1;
                r.loop_type = LoopType::Yoyo;
            } else {
                bad(key, "needs none, loop or pingPong");
            }
        } else if (iequals(key, "islocal")) {
            if (auto* b = std::get_if<bool>(&value))
                r.local = *b;
            else
                bad(key, "needs true or false");
        } else if (iequals(key, "x")) {
            r.x = &value;
        } else if (iequals(key, "y")) {
            r.y = &value;
        } else if (iequals(key, "position")) {
            r.position = &value;
        } else if (iequals(key, "scale")) {
            r.scale = &value;
        } else {
            bad(key, "is not known");
        }
    }
    return r;
}

// Meant for a tween just created: it is still in its delay state then, the only time besides Idle
// when delay() has an effect.
TweenRef timed(TweenRef ref, const KVTiming& k) {
    return ref.delay(k.delay).ease(k.ease).loops(k.loops, k.loop_type);
}

}  // namespace

TweenRef move_to(Obj o, const KV& kv) {
    if (!o) return {};
    KVTiming k = read_kv(o, kv, "move_to");
    // A position takes precedence, and x and y are then not looked at.
    if (k.position) {
        if (auto* p = std::get_if<Vec3>(k.position))
            return timed(k.local ? local_move(o, *p, k.time) : move(o, *p, k.time), k);
        o.engine()->log.error("move_to on " + o.name() + ": \"position\" needs a vector");
        return {};
    }
    // x and y become two separate tweens with the same timing. The ref returned is that of the
    // last one made, so with both given, a callback or id set through it belongs to the y tween.
    TweenRef last;
    const float* x = k.x ? std::get_if<float>(k.x) : nullptr;
    const float* y = k.y ? std::get_if<float>(k.y) : nullptr;
    if (x) last = timed(k.local ? local_move_x(o, *x, k.time) : move_x(o, *x, k.time), k);
    if (y) last = timed(k.local ? local_move_y(o, *y, k.time) : move_y(o, *y, k.time), k);
    if (!x && !y) o.engine()->log.error("move_to on " + o.name() + ": no x, y or position");
    return last;
}

TweenRef scale_to(Obj o, const KV& kv) {
    if (!o) return {};
    KVTiming k = read_kv(o, kv, "scale_to");
    if (k.scale) {
        if (auto* v = std::get_if<Vec3>(k.scale)) return timed(scale(o, *v, k.time), k);
        // A single number scales all three axes alike.
        if (auto* f = std::get_if<float>(k.scale)) return timed(scale(o, {*f, *f, *f}, k.time), k);
    }
    o.engine()->log.error("scale_to on " + o.name() + ": \"scale\" needs a vector or a number");
    return {};
}

}  // namespace tw

}  // namespace sk
