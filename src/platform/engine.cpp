/*
 * Keeps the game's objects and their behaviours and drives them frame by frame. Objects sit in
 * reusable slots and are named by index and generation, so an old id no longer matches once its
 * slot is reused. A frame runs pointer hooks, updates, routines, tweens and models in that order.
 * Detaching, component removal, destruction and scene loads asked for meanwhile are queued for
 * end_of_frame, so pointers gathered during the frame stay good. order_ gives the walks over
 * objects their creation order, and a hash table finds them by name.
 */
#include "platform/engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "platform/data_files.hpp"

namespace sk {

namespace {
// The engine that the free functions and the routine waits use: the first one built, until
// make_current or frame picks another. It becomes null when that engine is destroyed.
Engine* g_current = nullptr;

// Prints three decimals and cuts what says nothing: 1.500 becomes 1.5 and 2.000 becomes 2. A tiny
// negative such as -0.0001 would end as "-0" and is turned into "0".
std::string fmt_num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}
std::string fmt_vec(Vec3 v) {
    return fmt_num(v.x) + "," + fmt_num(v.y) + "," + fmt_num(v.z);
}
}  // namespace

// --- camera ---------------------------------------------------------------------------------

float Camera::half_height() const {
    // Takes the larger of two heights so that the whole safe_half_w by safe_half_h area fits. With
    // half sizes 8 and 5 and an aspect of 1.25, the width asks for 8 / 1.25 = 6.4, which wins over
    // 5.
    float a = aspect();
    return std::max(safe_half_h, a > 0 ? safe_half_w / a : safe_half_h);
}

Vec3 Camera::screen_to_world(Vec3 px) const {
    // Pixel y grows downwards and world y upwards, hence the swapped terms in the y line. The
    // middle of the screen maps to the camera's position.
    float hh = half_height(), hw = half_width();
    return {position.x + (px.x / float(screen_w) - 0.5f) * 2 * hw,
            position.y + (0.5f - px.y / float(screen_h)) * 2 * hh, position.z + px.z};
}

// The inverse of screen_to_world; z comes out relative to the camera, which the other function
// adds back.
Vec3 Camera::world_to_screen(Vec3 w) const {
    float hh = half_height(), hw = half_width();
    return {((w.x - position.x) / (2 * hw) + 0.5f) * float(screen_w),
            (0.5f - (w.y - position.y) / (2 * hh)) * float(screen_h), w.z - position.z};
}

// --- engine ---------------------------------------------------------------------------------

Engine::Engine(std::string dir) : data_dir(std::move(dir)) {
    if (data_dir.empty()) data_dir = SK_DATA_DIR;
    prefs = std::make_unique<Prefs>(std::string(), &log);
    audio_backend = std::make_unique<AudioBackend>();
    button_click.engine = this;
    button_click.clip = "click.wav";
    button_click.volume = 0.6f;
    // The lambda keeps this pointer, so the engine must stay at one address as long as its tweens
    // can fire.
    tweens.call_binding = [this](const Binding& b) { call(b); };
    for (auto r : registrations()) r(registry);
    if (!g_current) g_current = this;
    // Particle presets are shared data; a missing or bad file leaves the defaults.
    std::ifstream f(data_dir + "/assets/particles.json");
    if (f) {
        try {
            auto j = nlohmann::json::parse(f);
            for (auto& [name, p] : j.items()) {
                // Filled in place: a copy of a fresh preset draws a false "may be used
                // uninitialized" from g++ 12 about its default colours.
                ParticlePreset& pr = particle_presets[name];
                // The default given to value() is the field's present value, so a preset in the
                // file needs to name only what it changes.
                pr.sprite = p.value("sprite", pr.sprite);
                pr.burst = p.value("burst", pr.burst);
                pr.rate = p.value("rate", pr.rate);
                pr.duration = p.value("duration", pr.duration);
                pr.lifetime = p.value("lifetime", pr.lifetime);
                pr.speed = p.value("speed", pr.speed);
                pr.spread = p.value("spread", pr.spread);
                pr.gravity = p.value("gravity", pr.gravity);
                pr.size = p.value("size", pr.size);
                pr.size_end = p.value("size_end", pr.size_end);
                pr.loop = p.value("loop", pr.loop);
                if (auto sh = p.find("shape"); sh != p.end()) {
                    const std::string kind = sh->value("kind", std::string());
                    if (kind == "rounded_rect") {
                        pr.shape.kind = ParticleShape::kRoundedRect;
                        if (auto sz = sh->find("size"); sz != sh->end())
                            pr.shape.size = {sz->at(0).get<float>(), sz->at(1).get<float>()};
                        pr.shape.corner = sh->value("corner", pr.shape.corner);
                        pr.shape.rim = sh->value("rim", pr.shape.rim);
                        if (auto t = sh->find("rim_tint"); t != sh->end())
                            pr.shape.rim_tint = {t->at(0).get<float>(), t->at(1).get<float>(),
                                                 t->at(2).get<float>(), 1.0f};
                    } else {
                        log.error("assets/particles.json: " + name + ": unknown shape \"" + kind +
                                  "\", its art is drawn");
                    }
                }
                if (p.contains("colors")) {
                    // A colour list replaces the two default colours instead of adding to them; a
                    // colour without a fourth number gets alpha 1.
                    pr.colors.clear();
                    for (auto& c : p["colors"])
                        pr.colors.push_back({c.at(0).get<float>(), c.at(1).get<float>(),
                                             c.at(2).get<float>(),
                                             c.size() > 3 ? c.at(3).get<float>() : 1.0f});
                }
            }
        } catch (const std::exception& ex) {
            // Presets read before the fault stay, and the one being read keeps the fields already
            // set, because they are filled in place.
            log.error(std::string("assets/particles.json: ") + ex.what());
        }
    }
}

Engine::~Engine() {
    // Routines go first: destroying a suspended coroutine runs the destructors of its locals, and
    // those may still refer to behaviours and objects.
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
    // Behaviours first, as a destroyed object loses them, then the objects themselves.
    for (ObjectData* d : slots_)
        if (d) d->behaviours.clear();
    for (ObjectData*& d : slots_)
        if (d) {
            // alloc builds objects with placement new inside the blocks, so the destructor has to
            // be called by hand; the blocks free only the raw bytes.
            d->~ObjectData();
            d = nullptr;
        }
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::current() {
    return g_current;
}
void Engine::make_current() {
    g_current = this;
}

// Reuses the slot freed last or appends one, adding a block whenever the existing ones are full.
// Blocks are never moved by this, so a pointer to an ObjectData holds until that object is
// destroyed, even though slots_ itself may be reallocated.
ObjectData* Engine::alloc() {
    uint32_t idx;
    if (!free_.empty()) {
        idx = free_.back();
        free_.pop_back();
    } else {
        idx = static_cast<uint32_t>(slots_.size());
        slots_.push_back(nullptr);
        gens_.push_back(0);
        if (idx / kSlotsPerBlock >= blocks_.size())
            blocks_.push_back(std::make_unique<SlotBlock>());
    }
    // Raised on each use of the slot, so an id held from an earlier occupant differs from the new
    // object's id.
    const uint32_t gen = ++gens_[idx];
    auto* d = new (blocks_[idx / kSlotsPerBlock]->bytes[idx % kSlotsPerBlock]) ObjectData();
    slots_[idx] = d;
    d->id = {idx, gen};
    d->serial = next_serial_++;
    d->scene_gen = scene_gen_;
    order_.push_back(d->id);
    return d;
}

namespace {
uint64_t name_hash(std::string_view s) {
    return std::hash<std::string_view>{}(s);
}
}  // namespace

// Probes the name table from the name's home slot to the first empty one and calls fn for each
// live object of that name until fn returns true. The name is compared as well, since two names
// can share a hash. fn must not create, rename or destroy objects, as that would move the slots
// being walked.
template <class F>
void Engine::each_named(std::string_view name, F&& fn) {
    if (name_slots_.empty()) return;
    // grow_names makes sizes of 64, 128 and so on, powers of two, so the mask does the work of a
    // modulo.
    const size_t mask = name_slots_.size() - 1;
    const uint64_t h = name_hash(name);
    for (size_t i = h & mask; name_slots_[i].id.valid(); i = (i + 1) & mask) {
        const NameSlot& s = name_slots_[i];
        if (s.hash != h) continue;
        ObjectData* d = data(s.id);
        if (d && d->name == name && fn(s.id)) return;
    }
}

void Engine::grow_names() {
    // Entries whose object is gone are left behind in the old table, so names_held_ is counted
    // afresh by put_name.
    std::vector<NameSlot> old(std::max<size_t>(64, name_slots_.size() * 2));
    old.swap(name_slots_);
    names_held_ = 0;
    if (old.empty()) return;
    // From an empty slot on, so that every run of slots is walked in its own order and the
    // objects of one name keep theirs.
    const size_t n = old.size();
    // There is an empty slot to find because index_name keeps the table at most half full.
    size_t start = 0;
    while (old[start].id.valid()) ++start;
    for (size_t k = 1; k <= n; ++k) {
        const NameSlot& s = old[(start + k) % n];
        if (s.id.valid() && data(s.id)) put_name(s);
    }
}

void Engine::put_name(const NameSlot& s) {
    const size_t mask = name_slots_.size() - 1;
    size_t i = s.hash & mask;
    while (name_slots_[i].id.valid()) i = (i + 1) & mask;
    name_slots_[i] = s;
    ++names_held_;
}

void Engine::index_name(ObjectData& d) {
    // With 64 slots, the 33rd name makes the table grow. The free slots are what ends the probe
    // loops.
    if ((names_held_ + 1) * 2 > name_slots_.size()) grow_names();
    put_name({name_hash(d.name), d.id});
}

// Must run while d still has the name it was indexed under, because the probe starts from that
// name's hash; rename therefore calls it before changing the name. An object that is not in the
// table is left alone.
void Engine::unindex_name(ObjectData& d) {
    if (name_slots_.empty()) return;
    const size_t mask = name_slots_.size() - 1;
    size_t i = name_hash(d.name) & mask;
    while (name_slots_[i].id.valid() && name_slots_[i].id != d.id) i = (i + 1) & mask;
    if (!name_slots_[i].id.valid()) return;
    // The slots after it move up where their probe allows, so that no run has a hole.
    for (size_t j = (i + 1) & mask; name_slots_[j].id.valid(); j = (j + 1) & mask) {
        // For example with the hole at i = 3 and j = 5, an entry whose home is 4 or 5 stays, as
        // its probe never passes 3. One whose home is 3 must move into the hole, or its probe
        // would stop there and miss it. The second form of the test is for a j that has wrapped
        // past the table's end.
        const size_t home = name_slots_[j].hash & mask;
        // j may fill i unless its home lies cyclically in (i, j].
        const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (stays) continue;
        name_slots_[i] = name_slots_[j];
        i = j;
    }
    name_slots_[i] = {};
    --names_held_;
}

// Rebuilds the table from the live objects in creation order. While names_stale_ is set,
// destroy_now does not remove names one by one, so this has to run before names are looked up
// again.
void Engine::reindex_names() {
    std::fill(name_slots_.begin(), name_slots_.end(), NameSlot{});
    names_held_ = 0;
    for (auto id : order_)
        if (auto* d = data(id)) index_name(*d);
    names_stale_ = false;
}

void Engine::rename(Obj o, const std::string& name) {
    auto* d = o.data();
    if (!d) return;
    unindex_name(*d);
    d->name = name;
    index_name(*d);
}

Obj Engine::create(const std::string& name, Obj parent) {
    auto* d = alloc();
    d->name = name;
    index_name(*d);
    if (auto* p = parent.data()) {
        d->parent = p->id;
        p->children.push_back(d->id);
        // A child takes its parent's survives flag, which try_find and first_of_class use to
        // decide whom to look at first.
        d->survives = p->survives;
    }
    return Obj(this, d->id);
}

Obj Engine::try_find(std::string_view name) {
    Obj found;
    // The first pass takes objects without the survives flag, the second those with it, so the
    // latter are found only when no other active object has the name. An object under an inactive
    // parent is passed over in both.
    for (int pass = 0; pass < 2 && !found; ++pass)
        each_named(name, [&](ObjectId id) {
            ObjectData* d = data(id);
            if (d->survives != (pass == 1) || !active_in_hierarchy(*d)) return false;
            found = Obj(this, id);
            return true;
        });
    return found;
}

bool Engine::screen_point(std::string_view name, Vec2& px) {
    Obj o = try_find(name);
    if (!o) return false;
    Vec3 w = o.position();
    // A collider may sit off the object's origin, so its centre is the point given. When the name
    // finds nothing, px is left as it was.
    if (o.has(Component::Collider)) {
        Vec2 off = o.collider().offset;
        w = o.world_matrix().apply(Vec3(off.x, off.y, 0));
    }
    Vec3 s = camera.world_to_screen(w);
    px = Vec2(s.x, s.y);
    return true;
}

Obj Engine::find(std::string_view name) {
    Obj o = try_find(name);
    if (!o) {
        std::string key(name);
        // insert reports false for a name already in the set, so a lookup repeated on each frame
        // does not fill the log.
        if (missing_logged_.insert(key).second)
            log.error("missing object " + key + " in " + scene_name_);
    }
    return o;
}

std::vector<Obj> Engine::find_all(std::string_view name) {
    std::vector<Obj> out;
    each_named(name, [&](ObjectId id) {
        out.emplace_back(this, id);
        // Returning false keeps the walk going. Unlike try_find, this collects inactive objects
        // too.
        return false;
    });
    return out;
}

std::vector<ObjectData*> Engine::objects() const {
    std::vector<ObjectData*> out;
    out.reserve(order_.size());
    for (auto id : order_) {
        if (id.index >= slots_.size()) continue;
        auto* d = slots_[id.index];
        // The slot may already hold a newer object, so the whole id is compared and not just the
        // index.
        if (d && d->id == id && !d->dead) out.push_back(d);
    }
    return out;
}

Behaviour* Engine::first_of_class(const ClassDesc* desc) {
    if (!desc) return nullptr;
    // The same preference as in try_find: objects without the survives flag come first, and within
    // a pass the earliest in order_ wins.
    for (int pass = 0; pass < 2; ++pass)
        for (auto id : order_) {
            auto* d = data(id);
            if (!d || d->survives != (pass == 1) || !active_in_hierarchy(*d)) continue;
            for (auto& b : d->behaviours)
                if (!b->removed_ && b->desc_ == desc) return b.get();
        }
    return nullptr;
}

Affine Engine::world_matrix(const ObjectData& d) {
    // Computed anew up to the root on each call, so a changed parent takes effect at once. A loop
    // in the parent links would never end.
    Affine local = Affine::trs(d.local_pos, d.local_rot, d.local_scale);
    if (auto* p = data(d.parent)) return world_matrix(*p) * local;
    return local;
}

bool Engine::active_in_hierarchy(const ObjectData& d) {
    for (const ObjectData* p = &d; p; p = data(p->parent))
        if (!p->active) return false;
    return true;
}

Rect Engine::bounds(const ObjectData& d) {
    Affine w = world_matrix(d);
    const SpriteInfo* info = d.sprite ? d.sprite->info() : nullptr;
    if (!info) return Rect{{w.t.x, w.t.y}, {w.t.x, w.t.y}};
    // The edges are measured from the pivot: with a width of 4 and a pivot of 0.25, x runs from -1
    // to 3. All four corners are then transformed, so a rotated sprite gets the upright box around
    // it.
    float x0 = -info->pivot.x * info->size.x, x1 = (1 - info->pivot.x) * info->size.x;
    float y0 = -info->pivot.y * info->size.y, y1 = (1 - info->pivot.y) * info->size.y;
    Rect r{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (Vec3 c : {Vec3{x0, y0, 0}, Vec3{x1, y0, 0}, Vec3{x0, y1, 0}, Vec3{x1, y1, 0}}) {
        Vec3 p = w.apply(c);
        r.min.x = std::min(r.min.x, p.x);
        r.min.y = std::min(r.min.y, p.y);
        r.max.x = std::max(r.max.x, p.x);
        r.max.y = std::max(r.max.y, p.y);
    }
    return r;
}

Rect Engine::collider_bounds(const ObjectData& d) {
    const Affine w = world_matrix(d);
    // The caller must make sure there is a collider. Its enabled flag plays no part here.
    const Collider& c = *d.collider;
    Rect r{{INFINITY, INFINITY}, {-INFINITY, -INFINITY}};
    for (float sx : {-0.5f, 0.5f})
        for (float sy : {-0.5f, 0.5f}) {
            const Vec3 p = w.apply({c.offset.x + sx * c.size.x, c.offset.y + sy * c.size.y, 0});
            r.min = {std::min(r.min.x, p.x), std::min(r.min.y, p.y)};
            r.max = {std::max(r.max.x, p.x), std::max(r.max.y, p.y)};
        }
    return r;
}

Behaviour* Engine::attach(Obj o, const ClassDesc* desc) {
    auto* d = o.data();
    if (!d || !desc) return nullptr;
    auto b = desc->make();
    // Set before awake runs, since object(), class_name() and start_routine() read these fields.
    b->engine_ = this;
    b->owner_ = d->id;
    b->desc_ = desc;
    if (desc->needs_collider) o.add_collider();
    // awake may attach further behaviours and so move the vector's elements; the raw pointer still
    // leads to this one.
    Behaviour* raw = b.get();
    d->behaviours.push_back(std::move(b));
    raw->awake();
    return raw;
}

// Only marks the behaviour, because it may be in the middle of one of its own hooks. Its routines
// are ended at once, while on_destroy and the deletion wait for end_of_frame.
void Engine::detach(Behaviour* b) {
    if (!b || b->removed_) return;
    b->removed_ = true;
    stop_routines(b);
    pending_detach_.push_back(b);
}

void Engine::remove_component(Obj o, Component c) {
    if (o.data()) pending_remove_.emplace_back(o.id(), c);
}

void Engine::destroy(Obj o) {
    auto* d = o.data();
    if (!d || d->destroy_pending) return;
    // The flag keeps a second destroy in the same frame from queuing the object twice.
    d->destroy_pending = true;
    pending_destroy_.push_back(d->id);
}

Obj Engine::copy_tree(ObjectData& src, Obj parent,
                      std::vector<std::pair<ObjectId, ObjectId>>& map) {
    Obj o = create(src.name, parent);
    auto* d = o.data();
    d->active = src.active;
    d->local_pos = src.local_pos;
    d->local_rot = src.local_rot;
    d->local_scale = src.local_scale;
    if (src.sprite) d->sprite = std::make_unique<Sprite>(*src.sprite);
    if (src.animator) d->animator = std::make_unique<Animator>(*src.animator);
    if (src.particles) d->particles = std::make_unique<Particles>(*src.particles);
    if (src.audio) {
        d->audio = std::make_unique<AudioSource>(*src.audio);
        // The copied component still points to the source object, and play would name that one in
        // its "sound" event.
        d->audio->owner = d;
    }
    if (src.button) d->button = std::make_unique<Button>(*src.button);
    if (src.collider) d->collider = std::make_unique<Collider>(*src.collider);
    if (src.scroll) d->scroll = std::make_unique<ScrollView>(*src.scroll);
    if (src.text) d->text = std::make_unique<Text>(*src.text);
    if (src.mask) d->mask = std::make_unique<SpriteMask>(*src.mask);
    // Behaviours are not copied here; instantiate uses these pairs of source and copy to add them
    // once the whole tree exists.
    map.emplace_back(src.id, d->id);
    auto children = src.children;  // the copy below may grow the slot table
    for (auto cid : children) {
        auto* c = data(cid);
        if (c) copy_tree(*c, o, map);
    }
    return o;
}

Obj Engine::instantiate(Obj templ, Vec3 world_pos, Obj parent) {
    auto* src = templ.data();
    if (!src) return {};
    std::vector<std::pair<ObjectId, ObjectId>> map;
    Obj root = copy_tree(*src, parent, map);
    // The root of the copy starts unrotated whatever the template has, while its descendants keep
    // their local rotation.
    root.set_rotation({0, 0, 0});
    root.set_position(world_pos);
    // Behaviours are copied with their field values, then woken; start comes before their
    // first update.
    std::vector<Behaviour*> woken;
    for (auto [from, to] : map) {
        auto* s = data(from);
        auto* t = data(to);
        if (!s || !t) continue;
        for (auto& b : s->behaviours) {
            if (b->removed_) continue;
            auto nb = b->desc_->clone(*b);
            // Set again whatever clone carried over: with started_ left true, run_updates would
            // skip start for the copy.
            nb->engine_ = this;
            nb->owner_ = t->id;
            nb->desc_ = b->desc_;
            nb->started_ = false;
            nb->removed_ = false;
            woken.push_back(nb.get());
            t->behaviours.push_back(std::move(nb));
        }
    }
    // Held back until the copied objects have all their behaviours, so that an awake can already
    // find the others in the new tree.
    for (auto* b : woken) b->awake();
    return root;
}

// --- routines -------------------------------------------------------------------------------

Engine::RoutineEntry* Engine::routine_entry(std::coroutine_handle<> h) {
    for (auto& r : routines_)
        if (r.h == h) return &r;
    return nullptr;
}

void Engine::start_routine(Behaviour* owner, Routine r) {
    auto h = r.release();
    if (!h) return;
    // The entry has to exist before resume, because the routine's first wait looks its handle up
    // here to store the wake time.
    routines_.push_back({h, owner, 0, 0, false});
    // A routine may start another one, so the outer one is put back after the inner has reached
    // its first wait.
    auto prev_h = running_routine_;
    auto prev_o = running_owner_;
    running_routine_ = h;
    running_owner_ = owner;
    h.resume();
    running_routine_ = prev_h;
    running_owner_ = prev_o;
    // Looked up again by handle, as routines started inside may have reallocated routines_.
    if (h.done())
        if (auto* e = routine_entry(h)) e->dead = true;
    // Inside another routine the sweep is left to the outer call, since it could destroy the very
    // coroutine that is now running.
    if (!running_routine_) sweep_routines();
}

// A routine may end its own behaviour's routines, itself included: it is marked dead, runs on to
// its next wait and is destroyed by a later sweep.
void Engine::stop_routines(Behaviour* owner) {
    for (auto& r : routines_)
        if (r.owner == owner) r.dead = true;
    if (!running_routine_) sweep_routines();
}

void Engine::schedule_wait(std::coroutine_handle<> h, double s) {
    if (auto* e = routine_entry(h)) {
        e->wake = time_ + std::max(0.0, s);
        // Even a wait of 0 seconds lasts until the next frame, and a negative one counts as 0.
        e->not_before = frame_ + 1;
    }
}

void Engine::schedule_next_frame(std::coroutine_handle<> h) {
    if (auto* e = routine_entry(h)) {
        // A wake time of 0 has long passed, so the frame number alone holds the routine back.
        e->wake = 0;
        e->not_before = frame_ + 1;
    }
}

void Engine::sweep_routines() {
    for (auto& r : routines_)
        if (r.dead && r.h) {
            r.h.destroy();
            r.h = {};
        }
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.h; });
}

void Engine::run_routines() {
    // Routines started during this pass have already run to their first wait.
    size_t n = routines_.size();
    // Goes by index because a resumed routine may append entries and reallocate the vector.
    // Entries are not erased meanwhile, as the sweeps wait while running_routine_ is set.
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        // The margin of 1e-6 makes up for rounding: ten steps of 0.1 add up to slightly under 1,
        // yet a wait of one second ends on the tenth and not a frame later.
        if (routines_[i].dead || frame_ < routines_[i].not_before ||
            time_ + 1e-6 < routines_[i].wake)
            continue;
        auto h = routines_[i].h;
        routines_[i].not_before = INT64_MAX;  // until it waits again
        running_routine_ = h;
        running_owner_ = routines_[i].owner;
        h.resume();
        running_routine_ = {};
        running_owner_ = nullptr;
        if (auto* e = routine_entry(h); e && h.done()) e->dead = true;
    }
    sweep_routines();
}

// --- frame ----------------------------------------------------------------------------------

Obj Engine::hit_test(Vec3 world) {
    // Takes the point into the local space of each enabled collider on an active object and keeps
    // the frontmost hit: the higher order, then the smaller z, then the object created later.
    Obj best;
    int best_order = 0;
    float best_z = 0;
    uint64_t best_serial = 0;
    for (auto id : order_) {
        auto* d = data(id);
        if (!d || !d->collider || !d->collider->enabled || !active_in_hierarchy(*d)) continue;
        Affine w = world_matrix(*d);
        // Invert the projected 2-D part: a box seen edge-on cannot be hit.
        float a = w.m[0][0], b = w.m[0][1], c = w.m[1][0], dd = w.m[1][1];
        float det = a * dd - b * c;
        if (std::fabs(det) < 1e-9f) continue;
        float px = world.x - w.t.x, py = world.y - w.t.y;
        // Applies the inverse of the 2-D part. At scale 2 without rotation, det is 4 and a point 1
        // to the right gives lx = 2 * 1 / 4 = 0.5.
        float lx = (dd * px - b * py) / det, ly = (-c * px + a * py) / det;
        const Collider& col = *d->collider;
        if (std::fabs(lx - col.offset.x) > col.size.x / 2 ||
            std::fabs(ly - col.offset.y) > col.size.y / 2)
            continue;
        // A collider without sprite or text counts as order 0, so anything drawn with a higher
        // order takes the press from it.
        int order = d->sprite ? d->sprite->order : (d->text ? d->text->order : 0);
        float z = w.t.z;
        bool better = !best || order > best_order || (order == best_order && z < best_z) ||
                      (order == best_order && z == best_z && d->serial > best_serial);
        if (better) {
            best = Obj(this, id);
            best_order = order;
            best_z = z;
            best_serial = d->serial;
        }
    }
    return best;
}

void Engine::dispatch_pointer() {
    Input& in = input;
    // down and up compare the raw state with held from the last frame, so each is true for a
    // single frame; held may be updated only after both.
    in.down = in.raw_pressed && !in.held;
    in.up = !in.raw_pressed && in.held;
    in.held = in.raw_pressed;
    in.pointer = in.raw_pointer;
    // True only in the frame in which raw_back turns on, not for as long as it stays on.
    in.back_held = in.raw_back && !in.raw_back_before;
    in.raw_back_before = in.raw_back;
    Vec3 world = camera.screen_to_world({in.pointer.x, in.pointer.y, 0});

    if (in.down) {
        pressed_.clear();
        pressed_button_ = {};
        scrolling_ = {};
        scroll_taken_ = false;
        press_world_ = {world.x, world.y};
        Obj hit = hit_test(world);
        if (auto* d = hit.data()) {
            if (d->button && d->button->enabled) {
                pressed_button_ = d->id;
                d->button->pressed = true;
            }
            // Collected before the first press, because a press hook may attach a behaviour to
            // this same object and reallocate the list.
            std::vector<Behaviour*> targets;
            for (auto& b : d->behaviours)
                if (!b->removed_ && b->enabled) targets.push_back(b.get());
            for (auto* b : targets) pressed_.push_back({b, d->id});
            for (auto* b : targets)
                if (!b->removed_) b->press();
        }
        // A press inside a scroll view's window may become a scroll, unless a drag class took it.
        if (pressed_.empty()) {
            // There is no break, so where two windows overlap the scroll view later in order_ gets
            // the press.
            for (auto id : order_) {
                auto* s = data(id);
                if (!s || !s->scroll || !active_in_hierarchy(*s)) continue;
                Vec3 c = world_matrix(*s).t;
                if (std::fabs(world.x - c.x) < s->scroll->viewport.x / 2 &&
                    std::fabs(world.y - c.y) < s->scroll->viewport.y / 2) {
                    scrolling_ = s->id;
                    scroll_start_h_ = s->scroll->horizontal();
                    scroll_start_v_ = s->scroll->vertical();
                }
            }
        }
        return;
    }
    if (in.held) {
        for (size_t i = 0; i < pressed_.size(); ++i)
            if (!pressed_[i].b->removed_ && data(pressed_[i].obj)) pressed_[i].b->drag();
        if (auto* s = data(scrolling_)) {
            Vec2 delta{world.x - press_world_.x, world.y - press_world_.y};
            // Up to 0.2 world units of movement the press can still become a click. Beyond that
            // the scroll takes it over for good, and letting go clicks nothing.
            if (!scroll_taken_ && std::hypot(delta.x, delta.y) > 0.2f) {
                scroll_taken_ = true;
                if (auto* bd = data(pressed_button_)) bd->button->pressed = false;
                pressed_button_ = {};
            }
            if (scroll_taken_) {
                ScrollView& sv = *s->scroll;
                float span_x = sv.content_size.x - sv.viewport.x;
                float span_y = sv.content_size.y - sv.viewport.y;
                // The drag is measured in shares of the hidden width: content 10 in a window of 5
                // leaves 5, so dragging 1 to the left adds 0.2. Content that fits the window does
                // not scroll.
                if (sv.horizontal_enabled && span_x > 0)
                    sv.set_horizontal(std::clamp(scroll_start_h_ - delta.x / span_x, 0.0f, 1.0f));
                if (sv.vertical_enabled && span_y > 0)
                    sv.set_vertical(std::clamp(scroll_start_v_ + delta.y / span_y, 0.0f, 1.0f));
            }
        }
        return;
    }
    if (in.up) {
        // Moved out first, so pressed_ is already empty while the release hooks run.
        auto pressed = std::move(pressed_);
        pressed_.clear();
        for (auto& p : pressed)
            if (!p.b->removed_ && data(p.obj)) p.b->release();
        if (auto* bd = data(pressed_button_)) {
            bd->button->pressed = false;
            // The button clicks only when the pointer is let go over the object it went down on,
            // so sliding off cancels it.
            Obj again = hit_test(world);
            if (again.id() == bd->id && bd->button->enabled) {
                // Copies, because a handler may change the button's own lists while they are being
                // run.
                auto bindings = bd->button->on_click;
                auto fns = bd->button->on_click_fns;
                const uint64_t sounds_before = sounds_started;
                for (auto& b : bindings) call(*b);
                for (auto& f : fns) f();
                // Every press is heard: a click that started no sound of its scene's own
                // gets the soft one.
                if (sounds_started == sounds_before && !button_click.clip.empty()) {
                    button_click.owner = data(again.id());  // names it in the trace
                    button_click.play();
                    button_click.owner = nullptr;
                }
            }
        }
        pressed_button_ = {};
        scrolling_ = {};
    }
}

void Engine::run_updates() {
    // Gathered before any hook is called, so behaviours added during this pass wait for the next
    // frame. Removal and destruction are put off to end_of_frame, which keeps these pointers good
    // throughout.
    std::vector<Behaviour*> list;
    for (auto id : order_) {
        auto* d = data(id);
        if (!d || d->behaviours.empty() || !active_in_hierarchy(*d)) continue;
        for (auto& b : d->behaviours)
            if (!b->removed_ && b->enabled) list.push_back(b.get());
    }
    for (auto* b : list) {
        // Asked again, since a hook called earlier in this loop may have removed or disabled this
        // behaviour, or switched its object off.
        if (b->removed_ || !b->enabled) continue;
        auto* d = data(b->owner_);
        if (!d || !active_in_hierarchy(*d)) continue;
        // start comes right before the first update, so a behaviour on an inactive object starts
        // only once that object is active.
        if (!b->started_) {
            b->started_ = true;
            b->start();
            if (b->removed_) continue;
        }
        b->update();
    }
}

void Engine::advance_models(float dt) {
    for (auto id : order_) {
        auto* d = data(id);
        if (!d) continue;
        // Comes before the check for active objects, so a sound's time runs on while its object is
        // hidden; animation, particles and scrolling stand still.
        if (d->audio) d->audio->advance(dt);
        if (!active_in_hierarchy(*d)) continue;
        if (d->animator && d->sprite)
            if (const std::string* f = d->animator->advance(dt)) d->sprite->set(*f);
        if (d->particles && (d->particles->is_playing()))
            d->particles->simulate(dt, world_matrix(*d).t, particle_rng);
        if (d->scroll) {
            ScrollView& sv = *d->scroll;
            for (auto cid : d->children) {
                auto* c = data(cid);
                if (!c || c->name != sv.content) continue;
                float sx = sv.content_size.x - sv.viewport.x,
                      sy = sv.content_size.y - sv.viewport.y;
                // Positions are relative to the window's centre: content 10 in a window of 5 gives
                // sx = 5, so x goes from 2.5 at 0 to -2.5 at 1. The position is written on each
                // frame, so other changes to it do not last.
                if (sv.horizontal_enabled)
                    c->local_pos.x = sx > 0 ? sx / 2 - sv.horizontal() * sx : 0;
                if (sv.vertical_enabled)
                    c->local_pos.y = sy > 0 ? -sy / 2 + (1 - sv.vertical()) * sy : 0;
            }
        }
    }
}

// Destroys the object's descendants before the object itself. parent_going tells a child that its
// parent is on the way out too, so it need not take itself off the parent's list.
void Engine::destroy_now(ObjectId id, bool parent_going) {
    auto* d = data(id);
    if (!d) return;
    // A copy, because on_destroy hooks run by the calls below may create new children here and
    // reallocate the list.
    auto children = d->children;
    for (auto c : children) destroy_now(c, true);
    std::erase_if(d->children, [this](ObjectId c) { return data(c) == nullptr; });
    for (auto& b : d->behaviours) {
        if (!b->removed_) {
            // Marked before the hook, so a detach called from on_destroy returns at once and does
            // not queue a pointer about to be freed.
            b->removed_ = true;
            b->on_destroy();
        }
        stop_routines(b.get());
    }
    // Only an object with behaviours can be pressed, waiting to start or to be detached.
    if (!d->behaviours.empty()) {
        // These lists hold raw pointers to the behaviours, which are deleted a few lines further
        // down.
        for (auto& p : pressed_)
            if (p.obj == id) p.b = nullptr;
        std::erase_if(pressed_, [](const Pressed& p) { return p.b == nullptr; });
        std::erase_if(pending_start_, [&](Behaviour* b) { return b->owner_ == id; });
        std::erase_if(pending_detach_, [&](Behaviour* b) { return b->owner_ == id; });
    }
    tweens.target_gone();
    // The backend is handed the source itself, so it is told while the source still exists.
    if (d->audio && audio_backend) audio_backend->stop(*d->audio);
    if (auto* p = data(d->parent); p && !parent_going) std::erase(p->children, id);
    if (!names_stale_) unindex_name(*d);
    d->dead = true;
    // Ends the coroutines before their owners go, as a coroutine's locals may still refer to the
    // behaviour.
    sweep_routines();
    d->behaviours.clear();
    d->~ObjectData();
    slots_[id.index] = nullptr;
    // The next alloc may take this slot with a higher generation. The old id still in order_ then
    // fails the comparison and is dropped in end_of_frame.
    free_.push_back(id.index);
}

void Engine::end_of_frame() {
    sweep_routines();
    // Removed behaviours: on_destroy, then gone.
    auto detach = std::move(pending_detach_);
    // Detaches asked for by the on_destroy hooks below go into this emptied list and wait for the
    // next frame.
    pending_detach_.clear();
    for (auto* b : detach) {
        auto* d = data(b->owner_);
        if (!d) continue;
        b->on_destroy();
        std::erase_if(pressed_, [b](const Pressed& p) { return p.b == b; });
        std::erase_if(d->behaviours,
                      [b](const std::unique_ptr<Behaviour>& u) { return u.get() == b; });
    }
    auto removes = std::move(pending_remove_);
    pending_remove_.clear();
    for (auto [id, c] : removes) {
        auto* d = data(id);
        if (!d) continue;
        switch (c) {
            case Component::Sprite:
                d->sprite.reset();
                break;
            case Component::Animator:
                d->animator.reset();
                break;
            case Component::Particles:
                d->particles.reset();
                break;
            case Component::Audio:
                if (d->audio && audio_backend) audio_backend->stop(*d->audio);
                d->audio.reset();
                break;
            case Component::Button:
                d->button.reset();
                break;
            case Component::Collider:
                d->collider.reset();
                break;
            case Component::ScrollView:
                d->scroll.reset();
                break;
            case Component::Text:
                d->text.reset();
                break;
        }
    }
    auto destroys = std::move(pending_destroy_);
    pending_destroy_.clear();
    for (auto id : destroys) destroy_now(id);
    // Done once for the whole batch, which costs one pass however many objects went.
    std::erase_if(order_, [this](ObjectId id) { return data(id) == nullptr; });
    tweens.sweep();

    // Loads after the frame's removals are finished. Of several requests in one frame the last one
    // counts, and the request is cleared first so that one made during the load is kept for the
    // next frame.
    if (pending_load_) {
        std::string name = *pending_load_;
        pending_load_.reset();
        do_load(name);
    }
    // A copy, so that a hook may add or remove hooks while they run.
    auto hooks = end_of_frame_hooks;
    for (auto& h : hooks) h();
}

void Engine::frame(double dt) {
    make_current();
    dt_ = dt;
    // Frame number and time move on before any hook runs, so waits and time() inside this frame
    // see its new values.
    ++frame_;
    time_ += dt;
    in_frame_ = true;
    access.before_pointer(input);
    dispatch_pointer();
    // Game code runs before the models advance, so a clip or a particle burst started here takes
    // its first step in this same frame.
    run_updates();
    run_routines();
    tweens.update(static_cast<float>(dt));
    advance_models(static_cast<float>(dt));
    end_of_frame();
    in_frame_ = false;
}

// --- scenes ---------------------------------------------------------------------------------

void Engine::load_build_order() {
    build_.clear();
    std::string path = data_dir + "/scenes/build.json";
    std::ifstream f(path);
    if (!f) {
        log.error("scenes/build.json: cannot open");
        return;
    }
    try {
        auto j = nlohmann::json::parse(f);
        const auto& list = j.at("scenes");
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& e = list[i];
            if (!e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
                !e["file"].is_string()) {
                log.error("scenes/build.json: /scenes/" + std::to_string(i) +
                          ": needs a name and a file");
                // A bad entry is logged and left out, so the scenes after it get a lower build
                // index than their place in the file.
                continue;
            }
            build_.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
        }
    } catch (const std::exception& ex) {
        log.error(std::string("scenes/build.json: ") + ex.what());
    }
}

void Engine::load_scene(const std::string& name) {
    pending_load_ = name;
}

void Engine::load_scene(int index) {
    if (index < 0 || index >= static_cast<int>(build_.size())) {
        log.error("no scene with build index " + std::to_string(index));
        return;
    }
    pending_load_ = build_[static_cast<size_t>(index)].name;
}

void Engine::quit(int code) {
    if (!quit_code_) emit("quit", std::to_string(code));
    quit_code_ = code;
}

bool Engine::load_scene_now(const std::string& name) {
    make_current();
    int before = scene_gen_;
    do_load(name);
    // do_load returns nothing, so success is read from whether scene_gen_ has changed.
    return scene_gen_ != before;
}

// --- calls ----------------------------------------------------------------------------------

void Engine::call(const Binding& b) {
    Obj o(this, b.resolved);
    // The object resolved earlier may be gone or switched off by now; looking up the name gives an
    // active one if there is any.
    if (!o || !o.active()) o = find(b.object);
    if (!o) return;
    Behaviour* beh = o.get(b.cls);
    if (!beh) {
        log.error("no " + b.cls + " on " + b.object);
        return;
    }
    const OpDesc* op = beh->desc_->op(b.op);
    if (!op) {
        log.error("no op " + b.cls + "." + b.op);
        return;
    }
    if (b.arg.kind == ArgKind::Object && !b.arg.o) {
        // The argument names an object of another file, or one made or re-made since the load:
        // look it up now.
        Arg a = b.arg;
        a.o = find(b.arg.s);
        op->call(*beh, a);
        return;
    }
    op->call(*beh, b.arg);
}

bool Engine::call_op(const std::string& cls, const std::string& opname,
                     const std::string& arg_text) {
    const ClassDesc* desc = registry.find(cls);
    if (!desc) {
        log.error("unknown class " + cls);
        return false;
    }
    const OpDesc* op = desc->op(opname);
    if (!op) {
        log.error("no op " + cls + "." + opname);
        return false;
    }
    Behaviour* b = first_of_class(desc);
    if (!b) {
        log.error("no object with " + cls + " in " + scene_name_);
        return false;
    }
    Arg a;
    // The kind the op declares, not the look of the text, decides how arg_text is read.
    a.kind = op->arg;
    try {
        switch (op->arg) {
            case ArgKind::None:
                break;
            case ArgKind::Sprite:
                a.s = arg_text;
                break;
            case ArgKind::Int: {
                // The whole text, a 32-bit integer; "12abc" or 2^40 is no argument.
                size_t used = 0;
                long long v = std::stoll(arg_text, &used);
                if (used != arg_text.size() || v < INT32_MIN || v > INT32_MAX)
                    throw std::out_of_range(arg_text);
                a.i = static_cast<int32_t>(v);
                break;
            }
            case ArgKind::Float: {
                size_t used = 0;
                // stof itself throws when there is no number or it is out of range. The test after
                // it also refuses trailing text such as "1.5x", and "inf" or "nan", which stof
                // accepts.
                a.f = std::stof(arg_text, &used);
                if (used != arg_text.size() || !std::isfinite(a.f))
                    throw std::out_of_range(arg_text);
                break;
            }
            case ArgKind::Object:
                // A name that finds nothing is logged by find, and the op is still called, with an
                // empty object.
                a.o = find(arg_text);
                break;
        }
    } catch (const std::exception&) {
        log.error("bad argument for " + cls + "." + opname + ": " + text_excerpt(arg_text));
        return false;
    }
    op->call(*b, a);
    return true;
}

std::string Engine::inspect(Obj o) {
    auto* d = o.data();
    if (!d) return "";
    // rot and scale are the object's own local values, not combined with those of its parents.
    std::string s = d->name + " pos=" + fmt_vec(o.position()) + " rot=" + fmt_vec(d->local_rot) +
                    " scale=" + fmt_vec(d->local_scale) + " active=" + (o.active() ? "1" : "0");
    if (d->sprite) {
        s += " sprite=" + d->sprite->name() + " alpha=" + fmt_num(d->sprite->color.a) +
             " order=" + std::to_string(d->sprite->order);
    }
    if (d->collider) s += std::string(" collider=") + (d->collider->enabled ? "1" : "0");
    if (d->button) s += std::string(" button=") + (d->button->enabled ? "1" : "0");
    return s;
}

// Gives nothing only when the file cannot be opened; a file that declares no usable size counts as
// 1 by 1. A hundred SVG units make one world unit, so 250 by 120 becomes 2.5 by 1.2.
std::optional<Vec2> svg_declared_size(const std::string& path) {
    std::ifstream f(path);
    if (!f) return std::nullopt;
    Vec2 size{1, 1};
    std::string head(4096, '\0');
    f.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(f.gcount()));
    auto at = head.find("<svg");
    // Narrowed to the opening svg tag, so the width of some shape further down is not taken for
    // the picture's.
    std::string tag = at == std::string::npos ? head : head.substr(at, head.find('>', at) - at);
    std::smatch m;
    // The leading white space in the pattern keeps an attribute such as stroke-width from
    // matching.
    static const std::regex w_re(R"(\swidth\s*=\s*["']([0-9.]+))");
    static const std::regex h_re(R"(\sheight\s*=\s*["']([0-9.]+))");
    static const std::regex vb_re(
        R"(viewBox\s*=\s*["']\s*[-0-9.]+[\s,]+[-0-9.]+[\s,]+([0-9.]+)[\s,]+([0-9.]+))");
    float w = 0, h = 0;
    if (std::regex_search(tag, m, w_re)) w = std::stof(m[1]);
    if (std::regex_search(tag, m, h_re)) h = std::stof(m[1]);
    // When either number is missing, both are taken from the viewBox, so the proportions come from
    // one source.
    if ((w <= 0 || h <= 0) && std::regex_search(tag, m, vb_re)) {
        w = std::stof(m[1]);
        h = std::stof(m[2]);
    }
    if (w > 0 && h > 0) size = {w / 100.0f, h / 100.0f};
    return size;
}

Vec2 Engine::svg_size(const std::string& file) {
    auto it = svg_sizes_.find(file);
    if (it != svg_sizes_.end()) return it->second;
    auto size = svg_declared_size(data_dir + "/assets/art/" + file);
    if (!size) log.error("missing art " + file);
    // A missing file is remembered as 1 by 1 too, so its error is logged once and the disk is not
    // asked again.
    svg_sizes_[file] = size.value_or(Vec2{1, 1});
    return svg_sizes_[file];
}

// --- free functions -------------------------------------------------------------------------

Engine& engine() {
    // Needs a living current engine, as the pointer is used without a check; the functions below
    // all go through here.
    return *Engine::current();
}
Obj find(std::string_view name) {
    return engine().find(name);
}
Obj instantiate(Obj templ, Vec3 world_pos) {
    return engine().instantiate(templ, world_pos);
}
void destroy(Obj o) {
    engine().destroy(o);
}
void load_scene(const std::string& name) {
    engine().load_scene(name);
}
void load_scene(int build_index) {
    engine().load_scene(build_index);
}
int build_index() {
    return engine().build_index();
}
const std::string& scene_name() {
    return engine().scene_name();
}
void quit(int code) {
    engine().quit(code);
}
double time() {
    return engine().time();
}
float delta_time() {
    return engine().delta_time();
}
Prefs& prefs() {
    return *engine().prefs;
}
Input& input() {
    return engine().input;
}
Camera& camera() {
    return engine().camera;
}
void log_debug(std::string_view text) {
    engine().log.debug(text);
}
void log_error(std::string_view text) {
    engine().log.error(text);
}

}  // namespace sk
