/*
 * Implements the object handle: nearly every call first resolves the stored id to the engine's
 * ObjectData, then reads or changes that record in place. A handle that no longer resolves yields
 * a default value or does nothing. World-space values are computed on demand from the parent's
 * world matrix, since only local position, rotation and scale are stored. Parent links and child
 * lists mirror each other, and set_parent updates both sides. Behaviour creation and removal are
 * passed on to the engine.
 */
#include "platform/object.hpp"

#include "platform/behaviour.hpp"
#include "platform/engine.hpp"

namespace sk {

namespace {
// Scratch components handed out for objects that lack one: writes to them go nowhere, and they
// are reset on every access so nothing leaks from one use to the next.
template <class T>
T& scratch() {
    // There is one instance per component type, so a later scratch access of the same type also
    // resets what an earlier reference points at.
    static T s;
    s = T{};
    return s;
}
// Gives name() something that outlives the call, since it returns a reference even for a stale
// handle.
const std::string& empty_string() {
    static const std::string s;
    return s;
}

// Logs only for a living object that lacks the component; a stale or empty handle stays silent.
void log_missing_component(const Obj& o, const char* what) {
    if (auto* d = o.data())
        o.engine()->log.error("missing " + std::string(what) + " on " + d->name);
}
}  // namespace

ObjectData* Obj::data() const {
    return e_ ? e_->data(id_) : nullptr;
}

const std::string& Obj::name() const {
    auto* d = data();
    return d ? d->name : empty_string();
}

bool Obj::active_self() const {
    auto* d = data();
    return d && d->active;
}

bool Obj::active() const {
    auto* d = data();
    return d && e_->active_in_hierarchy(*d);
}

void Obj::set_active(bool on) const {
    if (auto* d = data()) d->active = on;
}

Affine Obj::world_matrix() const {
    auto* d = data();
    return d ? e_->world_matrix(*d) : Affine{};
}

// The local position is expressed in the parent's space, so the parent's matrix alone maps it to
// the world; a root's local position already is its world position.
Vec3 Obj::position() const {
    auto* d = data();
    if (!d) return {};
    if (auto* p = e_->data(d->parent)) return e_->world_matrix(*p).apply(d->local_pos);
    return d->local_pos;
}

// Inverse of position(): under a parent that scales by 2 and sits at x 10, world x 16 is stored as
// local x 3. If the parent's matrix is degenerate, inverse() only subtracts its translation.
void Obj::set_position(Vec3 pos) const {
    auto* d = data();
    if (!d) return;
    if (auto* p = e_->data(d->parent))
        d->local_pos = e_->world_matrix(*p).inverse().apply(pos);
    else
        d->local_pos = pos;
}

Vec3 Obj::local_position() const {
    auto* d = data();
    return d ? d->local_pos : Vec3{};
}
void Obj::set_local_position(Vec3 p) const {
    if (auto* d = data()) d->local_pos = p;
}
Vec3 Obj::rotation() const {
    auto* d = data();
    return d ? d->local_rot : Vec3{};
}
void Obj::set_rotation(Vec3 r) const {
    if (auto* d = data()) d->local_rot = r;
}
Vec3 Obj::scale() const {
    auto* d = data();
    return d ? d->local_scale : Vec3{};
}
void Obj::set_scale(Vec3 s) const {
    if (auto* d = data()) d->local_scale = s;
}

Obj Obj::parent() const {
    auto* d = data();
    return d ? Obj(e_, d->parent) : Obj();
}

// An empty or stale parent handle makes the object a root. Without keep_world the local values
// stay as they are, so the object may jump in the world.
void Obj::set_parent(Obj parent, bool keep_world) const {
    auto* d = data();
    if (!d) return;
    auto* np = parent.data();
    // Refuse a cycle: an object cannot go under itself or one of its descendants.
    for (auto* a = np; a; a = e_->data(a->parent))
        if (a == d) {
            e_->log.error("cannot put " + d->name + " under its own child " + np->name);
            return;
        }
    // Must be read before the parent link changes, because the world matrix depends on it.
    Affine world = e_->world_matrix(*d);
    Vec3 world_pos = world.t;
    // Leaving the old list before joining the new one avoids a duplicate entry when the parent is
    // unchanged; the object then moves to the end of the list.
    if (auto* op = e_->data(d->parent)) std::erase(op->children, d->id);
    d->parent = np ? np->id : ObjectId{};
    if (np) np->children.push_back(d->id);
    if (keep_world) {
        if (np) {
            Affine pw = e_->world_matrix(*np);
            d->local_pos = pw.inverse().apply(world_pos);
            // Keep the look for the plain case of an unrotated parent: divide out its scale.
            Vec3 ps{std::hypot(pw.m[0][0], pw.m[1][0], pw.m[2][0]),
                    std::hypot(pw.m[0][1], pw.m[1][1], pw.m[2][1]),
                    std::hypot(pw.m[0][2], pw.m[1][2], pw.m[2][2])};
            // The length of a matrix column is the scale along that axis, because rotation does
            // not change lengths. A world scale of 3 under a parent scale of 2 becomes a local
            // scale of 1.5.
            Vec3 ws{std::hypot(world.m[0][0], world.m[1][0], world.m[2][0]),
                    std::hypot(world.m[0][1], world.m[1][1], world.m[2][1]),
                    std::hypot(world.m[0][2], world.m[1][2], world.m[2][2])};
            // A parent axis scaled to nearly 0 cannot be divided out, so the world scale is kept
            // for it.
            auto div = [](float a, float b) { return b > 1e-9f ? a / b : a; };
            // Column lengths are never negative, so a mirrored x or y gets its sign back from the
            // old local scale.
            float sx = d->local_scale.x < 0 ? -1.f : 1.f, sy = d->local_scale.y < 0 ? -1.f : 1.f;
            d->local_scale = {sx * div(ws.x, ps.x), sy * div(ws.y, ps.y), div(ws.z, ps.z)};
        } else {
            d->local_pos = world_pos;
        }
    }
}

int Obj::child_count() const {
    auto* d = data();
    return d ? static_cast<int>(d->children.size()) : 0;
}

Obj Obj::child(int index) const {
    auto* d = data();
    if (!d || index < 0 || index >= static_cast<int>(d->children.size())) return {};
    return Obj(e_, d->children[static_cast<size_t>(index)]);
}

// Searches depth first: the whole subtree of one child is tried before the next child, so a match
// under the first child wins over a direct second child of that name. The object itself is not
// tested.
Obj Obj::find_child(const std::string& n) const {
    auto* d = data();
    if (!d) return {};
    for (auto cid : d->children) {
        Obj c(e_, cid);
        if (c.name() == n) return c;
        if (Obj g = c.find_child(n)) return g;
    }
    return {};
}

void Obj::survive() const {
    auto* d = data();
    if (!d) return;
    if (e_->data(d->parent)) {
        e_->log.error("only a root object can survive scene loads: " + d->name);
        return;
    }
    // Marks the whole subtree as it stands now; a child attached later is not marked by this call.
    std::function<void(ObjectData&)> mark = [&](ObjectData& o) {
        o.survives = true;
        for (auto c : o.children)
            if (auto* cd = e_->data(c)) mark(*cd);
    };
    mark(*d);
}

bool Obj::has(Component c) const {
    auto* d = data();
    if (!d) return false;
    switch (c) {
        case Component::Sprite:
            return d->sprite != nullptr;
        case Component::Animator:
            return d->animator != nullptr;
        case Component::Particles:
            return d->particles != nullptr;
        case Component::Audio:
            return d->audio != nullptr;
        case Component::Button:
            return d->button != nullptr;
        case Component::Collider:
            return d->collider != nullptr;
        case Component::ScrollView:
            return d->scroll != nullptr;
        case Component::Text:
            return d->text != nullptr;
    }
    return false;
}

// The label is used only in the error line. The reference points into the object's own component
// when there is one.
#define SK_COMPONENT_ACCESSOR(Type, member, label) \
    Type& Obj::member() const {                    \
        auto* d = data();                          \
        if (d && d->member) return *d->member;     \
        log_missing_component(*this, label);       \
        return scratch<Type>();                    \
    }
SK_COMPONENT_ACCESSOR(Sprite, sprite, "sprite")
SK_COMPONENT_ACCESSOR(Animator, animator, "animator")
SK_COMPONENT_ACCESSOR(Particles, particles, "particle system")
SK_COMPONENT_ACCESSOR(Button, button, "button")
SK_COMPONENT_ACCESSOR(Collider, collider, "collider")
SK_COMPONENT_ACCESSOR(Text, text, "text")
SK_COMPONENT_ACCESSOR(AudioSource, audio, "audio source")
SK_COMPONENT_ACCESSOR(ScrollView, scroll, "scroll view")
#undef SK_COMPONENT_ACCESSOR

void Obj::remove(Component c) const {
    if (data()) e_->remove_component(*this, c);
}

// Returns an existing collider unchanged. A new one takes the sprite's size when sprite info is
// available, otherwise it keeps its default size.
Collider& Obj::add_collider() const {
    auto* d = data();
    if (!d) return scratch<Collider>();
    if (!d->collider) {
        d->collider = std::make_unique<Collider>();
        if (d->sprite && d->sprite->info()) d->collider->size = d->sprite->info()->size;
    }
    return *d->collider;
}

Rect Obj::bounds() const {
    auto* d = data();
    if (!d) return {};
    return e_->bounds(*d);
}

Behaviour* Obj::get(const std::string& class_name) const {
    auto* d = data();
    if (!d) return nullptr;
    // A removed behaviour can still be in the list, so it is skipped. The name must match exactly,
    // and the first match in list order wins.
    for (auto& b : d->behaviours)
        if (!b->removed_ && b->desc_ && b->desc_->name == class_name) return b.get();
    return nullptr;
}

Behaviour* Obj::add(const std::string& class_name) const {
    if (!e_) return nullptr;
    auto* desc = e_->registry.find(class_name);
    // An unknown class is logged and gives null, so callers must check the result.
    if (!desc) {
        e_->log.error("unknown class " + class_name);
        return nullptr;
    }
    return e_->attach(*this, desc);
}

void Obj::remove_behaviour(Behaviour* b) const {
    if (e_ && b) e_->detach(b);
}

}  // namespace sk
