#pragma once
// Scene objects and the handle game code holds them by.
//
// An Obj is a weak handle: it stays safe after its object is destroyed or unloaded, and an
// empty or stale handle does nothing when used (reads give defaults). Component accessors on a
// handle without that component return a scratch component that is reset on every access, so
// a fault in the scene data shows as an error log line, never as undefined behaviour.

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/components.hpp"
#include "platform/math.hpp"

namespace sk {

class Behaviour;
class Engine;

struct ObjectId {
    uint32_t index = UINT32_MAX;
    uint32_t gen = 0;
    friend bool operator==(ObjectId, ObjectId) = default;
    bool valid() const { return index != UINT32_MAX; }
};

/// The engine-owned object. Game code works through Obj; the engine, the loader and the
/// backends use this directly.
///
/// The first cache line holds what the tween phase reads and writes for every tween (the id
/// checks, the transform, the parent and the sprite a fade writes), so a busy phase touches one
/// line per object.
struct alignas(64) ObjectData {
    ObjectId id;
    Vec3 local_pos, local_rot, local_scale{1, 1, 1};
    ObjectId parent;
    bool active = true;
    bool survives = false;  // kept across scene loads (roots only)
    bool destroy_pending = false;
    bool dead = false;
    std::unique_ptr<Sprite> sprite;

    int scene_gen = 0;    // which load created it
    uint64_t serial = 0;  // creation order, for stable drawing and "first" lookups
    std::string name;
    std::vector<ObjectId> children;

    std::unique_ptr<Animator> animator;
    std::unique_ptr<Particles> particles;
    std::unique_ptr<AudioSource> audio;
    std::unique_ptr<Button> button;
    std::unique_ptr<Collider> collider;
    std::unique_ptr<ScrollView> scroll;
    std::unique_ptr<Text> text;
    std::unique_ptr<SpriteMask> mask;

    std::vector<std::unique_ptr<Behaviour>> behaviours;
};

enum class Component { Sprite, Animator, Particles, Audio, Button, Collider, ScrollView, Text };

class Obj {
public:
    Obj() = default;
    Obj(Engine* e, ObjectId id) : e_(e), id_(id) {}

    /// True while the handle names a living object.
    explicit operator bool() const { return data() != nullptr; }
    bool alive() const { return data() != nullptr; }
    ObjectId id() const { return id_; }
    ObjectData* data() const;
    Engine* engine() const { return e_; }
    friend bool operator==(const Obj& a, const Obj& b) { return a.id_ == b.id_; }

    const std::string& name() const;
    bool active_self() const;
    /// Active and every ancestor active.
    bool active() const;
    void set_active(bool on) const;

    // Transform. World values go through the parent chain.
    Vec3 position() const;
    void set_position(Vec3 p) const;
    Vec3 local_position() const;
    void set_local_position(Vec3 p) const;
    /// Local Euler angles in degrees, kept as set (never wrapped).
    Vec3 rotation() const;
    void set_rotation(Vec3 euler) const;
    Vec3 scale() const;
    void set_scale(Vec3 s) const;
    Affine world_matrix() const;

    Obj parent() const;
    /// Re-parents; keep_world keeps the world position (and the look) unchanged.
    void set_parent(Obj parent, bool keep_world = true) const;
    int child_count() const;
    Obj child(int index) const;
    /// First direct or deeper child of that name (active or not).
    Obj find_child(const std::string& name) const;

    /// Marks a root object to survive scene loads.
    void survive() const;

    // Components. Each accessor returns a scratch component when the object lacks it.
    bool has(Component c) const;
    Sprite& sprite() const;
    Animator& animator() const;
    Particles& particles() const;
    AudioSource& audio() const;
    Button& button() const;
    Collider& collider() const;
    ScrollView& scroll() const;
    Text& text() const;
    /// Removes a built-in component at the end of the frame.
    void remove(Component c) const;
    Collider& add_collider() const;

    /// World-space bounds of the renderer (the sprite, with the projected rotation), read now.
    /// An object without a sprite gives an empty rectangle at its position.
    Rect bounds() const;

    // Behaviours.
    template <class T>
    T* get() const;
    Behaviour* get(const std::string& class_name) const;
    template <class T>
    T* add() const;
    Behaviour* add(const std::string& class_name) const;
    /// Removes the first behaviour of that class: it stops getting callbacks at once and is
    /// deleted at the end of the frame.
    template <class T>
    void remove() const;
    void remove_behaviour(Behaviour* b) const;

private:
    Engine* e_ = nullptr;
    ObjectId id_;
};

}  // namespace sk
