#include "platform/access.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"

namespace sk {

namespace {

// Pieces whose centres lie closer than this in height read as one row.
constexpr float kRowBand = 0.6f;
// A carry's straight glide, and each leg of a sweep over several places.
constexpr double kGlideSeconds = 0.5;
constexpr double kLegSeconds = 0.25;
// A hold ends when the scene has looked the same for this long, and at the latest here.
constexpr double kStillSeconds = 0.4;
constexpr double kLongestHold = 12;
// Taps on one tap piece land around its centre, a little apart, at these fractions of its
// collider's half size.
constexpr Vec2 kTapSpread[] = {
    {0, 0}, {-0.35f, 0.25f}, {0.35f, -0.2f}, {0.25f, 0.35f}, {-0.3f, -0.3f}};

Vec3 collider_centre(Engine& e, const ObjectData& d) {
    return e.world_matrix(d).apply({d.collider->offset.x, d.collider->offset.y, 0});
}

Vec2 to_pixels(const Camera& cam, Vec3 world) {
    const Vec3 s = cam.world_to_screen(world);
    return {s.x, s.y};
}

Rect view_of(const Camera& cam) {
    const float hw = cam.half_width(), hh = cam.half_height();
    return {{cam.position.x - hw, cam.position.y - hh}, {cam.position.x + hw, cam.position.y + hh}};
}

Vec3 middle(const Rect& r) {
    return {(r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2, 0};
}

/// Whether a finger can reach a piece: most of its collider on the screen, its middle well
/// inside (a bottle whose box pokes a little past the edge still counts).
bool reachable(const Rect& box, const Rect& view) {
    constexpr float kMargin = 0.1f;
    const Vec3 c = middle(box);
    if (c.x < view.min.x + kMargin || c.x > view.max.x - kMargin || c.y < view.min.y + kMargin ||
        c.y > view.max.y - kMargin)
        return false;
    const float w = std::min(box.max.x, view.max.x) - std::max(box.min.x, view.min.x);
    const float h = std::min(box.max.y, view.max.y) - std::max(box.min.y, view.min.y);
    const float all = (box.max.x - box.min.x) * (box.max.y - box.min.y);
    return w > 0 && h > 0 && w * h >= 0.75f * all;
}

Rect joined(const Rect& a, const Rect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

/// The behaviour of the object that a finger's press would reach, if any.
const Behaviour* touch_behaviour(const ObjectData& d) {
    for (const auto& b : d.behaviours)
        if (!b->removed_ && b->enabled && b->desc_ && b->desc_->touch != Touch::None)
            return b.get();
    return nullptr;
}

double ease_in_out(double t) {
    return t * t * (3 - 2 * t);
}

}  // namespace

std::optional<Key> key_named(std::string_view name) {
    struct Named {
        const char* name;
        Key key;
    };
    static constexpr Named kNames[] = {{"Space", Key::Space}, {"Return", Key::Return},
                                       {"Left", Key::Left},   {"Right", Key::Right},
                                       {"Up", Key::Up},       {"Down", Key::Down}};
    for (const Named& n : kNames)
        if (name == n.name) return n.key;
    return std::nullopt;
}

Access::Access(Engine& e) : e_(e) {
    tick.engine = &e;
    tick.clip = "tick.wav";
    tick.volume = 0.35f;
}

void Access::set_on(bool on) {
    if (on == on_) return;
    on_ = on;
    phase_ = Phase::Browse;
    current_ = {};
    place_ = 0;
    standing_in_ = false;
    idle_.clear();
    path_.clear();
    keys_.clear();
    pressed_ = false;
    scan_timer_ = 0;
}

void Access::key(Key k) {
    if (on_) keys_.push_back(k);
}

void Access::asked(std::string_view target) {
    if (!on_ || phase_ == Phase::Browse) return;
    if (std::find(asked_now_.begin(), asked_now_.end(), target) == asked_now_.end())
        asked_now_.emplace_back(target);
}

std::vector<Obj> Access::pieces() {
    struct Found {
        Obj o;
        Vec3 c;
        uint64_t serial;
    };
    std::vector<Found> found;
    const Rect view = view_of(e_.camera);
    for (ObjectData* d : e_.objects()) {
        if (!d->collider || !d->collider->enabled || !e_.active_in_hierarchy(*d)) continue;
        const bool button = d->button && d->button->enabled;
        if (d->button && !d->button->scanned) continue;
        if (!button && !touch_behaviour(*d)) continue;
        if (std::find(idle_.begin(), idle_.end(), d->id) != idle_.end()) continue;
        const Vec3 c = collider_centre(e_, *d);
        // A tile of a scrolling bar counts while the bar's window is on screen: the bar is
        // scrolled to it when it is highlighted.
        const ObjectData* bar = scroll_bar_of(*d);
        const Rect box = bar ? window_of(*bar) : e_.collider_bounds(*d);
        if (!reachable(box, view)) continue;
        // Covered by something a finger would hit first (a dialog, an ad): not reachable.
        if ((!bar || box.contains_strict(c.x, c.y)) && e_.hit_test(c).id() != d->id) continue;
        found.push_back({Obj(&e_, d->id), c, d->serial});
    }
    // Reading order: rows from the top, each row from the left.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.c.y != b.c.y ? a.c.y > b.c.y : a.serial < b.serial;
    });
    std::vector<std::pair<int, size_t>> rows(found.size());
    int row = 0;
    float row_top = found.empty() ? 0 : found.front().c.y;
    for (size_t k = 0; k < found.size(); ++k) {
        if (row_top - found[k].c.y > kRowBand) {
            ++row;
            row_top = found[k].c.y;
        }
        rows[k] = {row, k};
    }
    std::sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        const Found &fa = found[a.second], &fb = found[b.second];
        return fa.c.x != fb.c.x ? fa.c.x < fb.c.x : fa.serial < fb.serial;
    });
    std::vector<Obj> out;
    out.reserve(found.size());
    for (const auto& r : rows) out.push_back(found[r.second].o);
    return out;
}

Obj Access::highlighted() {
    if (!on_ || phase_ != Phase::Browse) return {};
    if (stand_aside && stand_aside()) return {};
    Obj o(&e_, current_);
    return o.data() ? o : Obj{};
}

std::vector<Obj> Access::targets() const {
    std::vector<Obj> out;
    for (const std::string& n : asked_before_)
        if (Obj o = e_.try_find(n)) out.push_back(o);
    return out;
}

std::optional<Access::Ring> Access::ring() {
    if (!on_ || (stand_aside && stand_aside())) return std::nullopt;
    if (phase_ == Phase::Browse) {
        Obj o(&e_, current_);
        if (!o.data() || !o.data()->collider) return std::nullopt;
        return Ring{e_.collider_bounds(*o.data()), false};
    }
    if (phase_ != Phase::Aim || !aim_ready_) return std::nullopt;
    if (aim_index_ == 1) {
        Obj o(&e_, piece_);
        if (!o.data() || !o.data()->collider) return std::nullopt;
        return Ring{e_.collider_bounds(*o.data()), false};
    }
    const auto ts = targets();
    if (ts.empty()) return std::nullopt;
    Rect box = ts.front().bounds();
    for (const Obj& t : ts) box = joined(box, t.bounds());
    return Ring{box, true};
}

const ObjectData* Access::scroll_bar_of(const ObjectData& d) {
    for (const ObjectData* up = e_.data(d.parent); up; up = e_.data(up->parent))
        if (up->scroll && e_.active_in_hierarchy(*up)) return up;
    return nullptr;
}

Rect Access::window_of(const ObjectData& bar) {
    const Vec3 c = e_.world_matrix(bar).t;
    const Vec2 half = bar.scroll->viewport * 0.5f;
    return {{c.x - half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}};
}

void Access::reveal(Obj piece) {
    const ObjectData* d = piece.data();
    const ObjectData* bar = d ? scroll_bar_of(*d) : nullptr;
    if (!bar) return;
    ScrollView& sv = *bar->scroll;
    // Where the piece sits in the content, from the bar's middle, and so how far the content
    // must go for the piece to stand in the middle of the window.
    const Vec3 c = collider_centre(e_, *d), mid = e_.world_matrix(*bar).t;
    const float sx = sv.content_size.x - sv.viewport.x, sy = sv.content_size.y - sv.viewport.y;
    if (sv.horizontal_enabled && sx > 0) {
        const float now = sx / 2 - sv.horizontal() * sx;  // the content's place, as drawn
        const float off = c.x - mid.x - now;
        sv.set_horizontal(std::clamp((sx / 2 + off) / sx, 0.0f, 1.0f));
    }
    if (sv.vertical_enabled && sy > 0) {
        const float now = -sy / 2 + (1 - sv.vertical()) * sy;
        const float off = c.y - mid.y - now;
        sv.set_vertical(std::clamp(1 - (sy / 2 - off) / sy, 0.0f, 1.0f));
    }
}

void Access::moved() {
    announce();
    tick.play();
}

void Access::announce() {
    scan_timer_ = 0;
    // The trace says what is highlighted now: a piece, where a held piece would go, or back.
    std::string what;
    if (phase_ == Phase::Browse) {
        what = Obj(&e_, current_).name();
    } else if (aim_index_ == 1) {
        what = "back " + Obj(&e_, piece_).name();
    } else {
        what = "to";
        for (const Obj& t : targets()) what += " " + t.name();
    }
    e_.emit("access", what);
}

void Access::before_pointer(Input& in) {
    if (!on_) return;
    const bool finger = in.raw_pressed;
    const bool finger_down = finger && !finger_before_;
    finger_before_ = finger;
    if (stand_aside && stand_aside()) {
        // The gate is a grown-up's: their own fingers and keys, never the scan.
        keys_.clear();
        if (phase_ != Phase::Browse) let_go(in);
        return;
    }
    if (e_.scene_generation() != scene_gen_) {
        scene_gen_ = e_.scene_generation();
        current_ = {};
        place_ = 0;
        standing_in_ = false;
        last_list_.clear();
        idle_.clear();
        scan_timer_ = 0;
        if (phase_ != Phase::Browse) phase_ = Phase::Browse;
        pressed_ = false;
    }
    asked_before_ = std::move(asked_now_);
    asked_now_.clear();

    bool choose = finger_down;
    int steps = 0;
    if (phase_ == Phase::Browse || (phase_ == Phase::Aim && aim_ready_)) {
        for (Key k : keys_) switch (k) {
                case Key::Right:
                case Key::Down:
                    ++steps;
                    keys_used_ = true;
                    break;
                case Key::Left:
                case Key::Up:
                    --steps;
                    keys_used_ = true;
                    break;
                default:
                    choose = true;
                    break;
            }
        keys_.clear();
        if (!keys_used_ && scan_seconds > 0 && !choose && steps == 0) {
            scan_timer_ += e_.delta_time();
            if (scan_timer_ + 1e-9 >= scan_seconds) steps = 1;
        }
    } else if (phase_ != Phase::Aim) {
        keys_.clear();  // a switch pressed during a carry does not queue up choices
    }

    // The pointer is the service's while it is on: a finger only chooses.
    in.raw_pointer = pointer_;
    in.raw_pressed = pressed_;
    switch (phase_) {
        case Phase::Browse:
            browse(in, choose, steps);
            break;
        case Phase::Aim:
            aim(in, choose, steps);
            break;
        case Phase::Carry:
            carry(in);
            break;
        case Phase::Hold:
            hold(in);
            break;
    }
    pointer_ = in.raw_pointer;
    pressed_ = in.raw_pressed;
}

void Access::browse(Input& in, bool choose, int steps) {
    in.raw_pressed = false;
    const std::vector<Obj> list = pieces();
    if (list.empty()) {
        standing_in_ = standing_in_ || current_ != ObjectId{};
        current_ = {};
        last_list_.clear();
        return;
    }
    auto at =
        std::find_if(list.begin(), list.end(), [&](const Obj& o) { return o.id() == current_; });
    long index = at == list.end() ? 0 : long(at - list.begin());
    // When the highlighted piece goes (a bar put on its pack), the highlight stands in at its
    // place in the list, and moves on to the first piece that comes in after (the next bar,
    // the next pack, a button sliding in): that is what the step offers next. A new scene
    // starts from the top.
    auto is_new = [&](const Obj& o) {
        return std::find(last_list_.begin(), last_list_.end(), o.id()) == last_list_.end();
    };
    auto fresh = std::find_if(list.begin(), list.end(), is_new);
    if (at == list.end()) {
        standing_in_ = current_ != ObjectId{} || standing_in_;
        index = std::min<long>(place_, long(list.size()) - 1);
    }
    if (standing_in_ && fresh != list.end()) {
        index = long(fresh - list.begin());
        standing_in_ = false;
    }
    if (list[size_t(index)].id() != current_) {
        current_ = list[size_t(index)].id();
        announce();
        reveal(list[size_t(index)]);
    }
    if (steps != 0) {
        const long n = long(list.size());
        const long to = ((index + steps) % n + n) % n;
        // The timer does not tick on a lone piece; a key always answers.
        if (to != index || keys_used_) {
            index = to;
            standing_in_ = false;
            current_ = list[size_t(index)].id();
            moved();
            reveal(list[size_t(index)]);
        }
        scan_timer_ = 0;
    }
    place_ = int(index);
    last_list_.clear();
    for (const Obj& o : list) last_list_.push_back(o.id());
    if (choose) choose_piece(list[size_t(index)], in);
}

void Access::choose_piece(Obj piece, Input& in) {
    ObjectData* d = piece.data();
    const Behaviour* touch = touch_behaviour(*d);
    const Vec3 c = collider_centre(e_, *d);
    piece_ = d->id;
    piece_class_ = touch;
    scan_timer_ = 0;
    if (touch && touch->desc_->touch == Touch::Drag) {
        grip_ = to_pixels(e_.camera, c);
        in.raw_pointer = grip_;
        in.raw_pressed = true;
        phase_ = Phase::Aim;
        aim_ready_ = false;
        aim_index_ = 0;
        aim_frames_ = 0;
        return;
    }
    // A tap: down now, up on the next frame. Taps on a tap piece spread over it.
    Vec3 at = c;
    if (touch) {
        const Vec2 f = kTapSpread[size_t(taps_++) % std::size(kTapSpread)];
        const Rect box = e_.collider_bounds(*d);
        at = {c.x + f.x * (box.max.x - box.min.x) / 2, c.y + f.y * (box.max.y - box.min.y) / 2, 0};
    }
    in.raw_pointer = to_pixels(e_.camera, at);
    in.raw_pressed = true;
    path_.clear();
    phase_ = Phase::Carry;
    carry_t_ = 0;
}

bool Access::piece_still_held() {
    Obj o(&e_, piece_);
    ObjectData* d = o.data();
    if (!d || !e_.active_in_hierarchy(*d)) return false;
    return std::any_of(d->behaviours.begin(), d->behaviours.end(), [&](const auto& b) {
        return b.get() == piece_class_ && !b->removed_ && b->enabled;
    });
}

void Access::aim(Input& in, bool choose, int steps) {
    in.raw_pointer = grip_;
    in.raw_pressed = true;
    if (!piece_still_held()) return let_go(in);
    if (!aim_ready_) {
        // The first held frame's drop rules have asked where the piece may go.
        // Not yet: the press frame asks nothing. A piece whose rules ask nothing now has
        // nowhere to go.
        if (asked_before_.empty()) {
            if (++aim_frames_ > 2) {
                // Offered no more in this scene: choosing it again would do nothing again.
                idle_.push_back(piece_);
                let_go(in);
            }
            return;
        }
        aim_ready_ = true;
        if (targets().empty()) return let_go(in);
        moved();
        return;
    }
    if (targets().empty()) return let_go(in);
    if (steps % 2 != 0) {
        aim_index_ = 1 - aim_index_;
        moved();
    }
    if (!choose) return;
    if (aim_index_ == 1) return let_go(in);  // put back where it was
    // The way there: a smooth glide to the first place, then a leg to each further one. The
    // drop rules test the piece's own position, so that is what is brought to each middle.
    const Obj piece(&e_, piece_);
    const Vec2 held = grip_ - to_pixels(e_.camera, piece.position());
    path_.clear();
    double at = 0;
    path_.push_back({grip_, 0});
    bool first = true;
    for (const Obj& t : targets()) {
        at += first ? kGlideSeconds : kLegSeconds;
        first = false;
        path_.push_back({to_pixels(e_.camera, middle(t.bounds())) + held, at});
    }
    carry_t_ = 0;
    phase_ = Phase::Carry;
}

void Access::carry(Input& in) {
    if (path_.empty()) {
        // A tap's second frame.
        in.raw_pressed = false;
        phase_ = Phase::Browse;
        return;
    }
    in.raw_pressed = true;
    if (!piece_still_held() || e_.tweens.moving(piece_)) return let_go(in);
    carry_t_ += e_.delta_time();
    const Point& last = path_.back();
    if (carry_t_ + 1e-9 >= last.at) {
        in.raw_pointer = last.px;
        phase_ = Phase::Hold;
        hold_t_ = 0;
        still_t_ = 0;
        look_ = look_of_scene();
        return;
    }
    size_t k = 1;
    while (k + 1 < path_.size() && path_[k].at <= carry_t_) ++k;
    const Point &a = path_[k - 1], &b = path_[k];
    const double t = ease_in_out(std::clamp((carry_t_ - a.at) / (b.at - a.at), 0.0, 1.0));
    in.raw_pointer = a.px + (b.px - a.px) * float(t);
}

uint64_t Access::look_of_scene() {
    // What the hold may be changing: how the sprites look (colours building up, clips playing,
    // pieces shown or hidden). Moves and scales are left out: a rule that starts a tween each
    // frame would otherwise look busy for ever.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (ObjectData* d : e_.objects()) {
        if (!d->sprite || !e_.active_in_hierarchy(*d)) continue;
        mix(d->serial);
        mix(uint64_t(d->sprite->current));
        mix(uint64_t(std::lround(d->sprite->color.a * 1000)));
        mix(d->sprite->enabled ? 1 : 0);
    }
    return h;
}

void Access::hold(Input& in) {
    in.raw_pressed = true;
    if (!piece_still_held() || e_.tweens.moving(piece_)) return let_go(in);
    hold_t_ += e_.delta_time();
    const uint64_t look = look_of_scene();
    if (look != look_) {
        look_ = look;
        still_t_ = 0;
    } else {
        still_t_ += e_.delta_time();
    }
    if (still_t_ + 1e-9 >= kStillSeconds || hold_t_ >= kLongestHold) let_go(in);
}

void Access::let_go(Input& in) {
    in.raw_pressed = false;
    phase_ = Phase::Browse;
    path_.clear();
    aim_ready_ = false;
    scan_timer_ = 0;
}

}  // namespace sk
