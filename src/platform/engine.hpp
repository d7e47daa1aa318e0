#pragma once
// The engine: objects, the frame, scenes, input, camera, time, preferences, log and the
// services. One Engine is current at a time (the game's free functions below use it); tests
// make their own.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/access.hpp"
#include "platform/behaviour.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/prefs.hpp"
#include "platform/registry.hpp"
#include "platform/tween.hpp"
#include "platform/words.hpp"

namespace sk {

/// The one pointer (mouse, or the first finger down until it lifts).
struct Input {
    Vec2 pointer;       // screen pixels, origin top-left, y down
    bool held = false;  // primary button or finger down now
    bool down = false;  // went down this frame
    bool up = false;    // went up this frame
    /// The Back key, one frame per press: true on the frame the key went down, false on every
    /// later frame however long it stays down. A key held through a scene load therefore cannot
    /// go back again in the scene it led to; only a new press does.
    bool back_held = false;
    bool cursor_visible = true;

    /// Backends set the raw state before a frame; the engine derives the edges.
    void set_raw(Vec2 p, bool pressed, bool back) {
        raw_pointer = p;
        raw_pressed = pressed;
        raw_back = back;
    }
    Vec2 raw_pointer;
    bool raw_pressed = false;
    bool raw_back = false;
    bool raw_back_before = false;  // the raw key on the frame before
};

/// Orthographic camera, 10 world units tall at least; the view widens or narrows with the
/// window so the safe area x -2.9..2.9, y -5..5 is always visible.
struct Camera {
    Vec3 position{0, 0, -10};
    int screen_w = 540, screen_h = 960;
    static constexpr float safe_half_w = 2.9f, safe_half_h = 5.0f;

    float half_height() const;
    float half_width() const { return half_height() * aspect(); }
    float aspect() const { return screen_h > 0 ? float(screen_w) / float(screen_h) : 1.0f; }
    float pixels_per_unit() const { return screen_h / (2 * half_height()); }
    /// Screen pixels (z: the depth, ignored by the orthographic view) to a world point at z=depth.
    Vec3 screen_to_world(Vec3 px) const;
    Vec3 world_to_screen(Vec3 w) const;
};

/// Where sounds go. The default plays nothing (headless, or no audio device).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(AudioSource&) {}
    virtual void stop(AudioSource&) {}
    virtual void pause(AudioSource&) {}
    virtual void resume(AudioSource&) {}
    virtual void pause_all(bool) {}
};

struct Services;  // links, dialogs, rating, ads: platform/services/services.hpp

struct SceneEntry {
    std::string name;
    std::string file;  // below scenes/
};

class Engine {
public:
    /// data_dir holds scenes/, assets/ and config/.
    explicit Engine(std::string data_dir = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* current();
    void make_current();

    // --- objects -----------------------------------------------------------------------
    Obj create(const std::string& name, Obj parent = {});
    /// Active object by exact name: current scene first, then survivors. A miss logs
    /// "missing object NAME in SCENE" once per name per scene and returns an empty handle.
    Obj find(std::string_view name);
    /// As find, without the error line.
    Obj try_find(std::string_view name);
    /// Where an active object is on the screen, in pixels (origin top-left): the centre of its
    /// collider, else its position. False when no active object has that name. This is where a
    /// finger goes to press it (the runner's targets, the page test's taps).
    bool screen_point(std::string_view name, Vec2& px);
    /// Every object with that name, active or not.
    std::vector<Obj> find_all(std::string_view name);
    /// Copies a template (its children, components and behaviours) at a world position, with
    /// no rotation.
    Obj instantiate(Obj templ, Vec3 world_pos, Obj parent = {});
    /// Destroys the object and its children at the end of the frame.
    void destroy(Obj o);
    Behaviour* first_of_class(const ClassDesc* d);
    template <class T>
    T* first_of() {
        return static_cast<T*>(first_of_class(registry.find(typeid(T))));
    }

    ObjectData* data(ObjectId id) {
        return id.index < slots_.size() && slots_[id.index] && slots_[id.index]->id.gen == id.gen &&
                       !slots_[id.index]->dead
                   ? slots_[id.index]
                   : nullptr;
    }
    /// Every living object, in creation order (for drawing and inspection).
    std::vector<ObjectData*> objects() const;
    /// Asks the CPU to fetch an object's first cache line ahead of its use (busy loops).
    void prefetch(ObjectId id) const {
        if (id.index < slots_.size()) __builtin_prefetch(slots_[id.index], 1);
    }

    Behaviour* attach(Obj o, const ClassDesc* d);
    void detach(Behaviour* b);
    void remove_component(Obj o, Component c);
    void rename(Obj o, const std::string& name);

    Affine world_matrix(const ObjectData& d);
    bool active_in_hierarchy(const ObjectData& d);
    Rect bounds(const ObjectData& d);
    /// The world rectangle around an object's collider box (the object must have a collider).
    Rect collider_bounds(const ObjectData& d);

    // --- frame -------------------------------------------------------------------------
    /// Runs one frame of dt seconds in the fixed order of the frame.
    void frame(double dt);
    int64_t frame_count() const { return frame_; }
    double time() const { return time_; }
    float delta_time() const { return static_cast<float>(dt_); }

    // --- scenes ------------------------------------------------------------------------
    /// Reads scenes/build.json (the build order).
    void load_build_order();
    const std::vector<SceneEntry>& build_order() const { return build_; }
    /// Requests a load at the end of the frame. name: a scene of the build order, or a file
    /// below scenes/ ("fixtures/x.json").
    void load_scene(const std::string& name);
    void load_scene(int build_index);
    /// Loads at once (start-up, tests). Returns false and logs when the file is bad.
    bool load_scene_now(const std::string& name);
    /// Loads a scene from JSON text at once (tests); label names it in errors.
    bool load_scene_text(const std::string& text, const std::string& label = "inline");
    /// The file below scenes/ a scene name loads.
    std::string scene_file(const std::string& name) const;
    const std::string& scene_name() const { return scene_name_; }
    int build_index() const { return build_index_; }
    int scene_generation() const { return scene_gen_; }
    void quit(int code);
    std::optional<int> quit_code() const { return quit_code_; }

    // --- routines ----------------------------------------------------------------------
    void start_routine(Behaviour* owner, Routine r);
    void stop_routines(Behaviour* owner);
    void schedule_wait(std::coroutine_handle<> h, double seconds);
    void schedule_next_frame(std::coroutine_handle<> h);
    size_t routine_count() const { return routines_.size(); }

    // --- calls by name -----------------------------------------------------------------
    /// Calls a bound op; a missing object, class or op logs an error.
    void call(const Binding& b);
    /// Calls an op on the first object carrying the class (the runner's "call").
    bool call_op(const std::string& cls, const std::string& op, const std::string& arg_text);

    // --- trace -------------------------------------------------------------------------
    /// Every trace event: kind and text (the runner adds frame and time).
    std::function<void(std::string_view kind, std::string_view text)> trace;
    void emit(std::string_view kind, std::string_view text) {
        if (trace) trace(kind, text);
    }
    /// The inspect line of an object.
    std::string inspect(Obj o);

    // --- parts -------------------------------------------------------------------------
    std::string data_dir;
    Registry registry;
    Log log;
    std::unique_ptr<Prefs> prefs;
    TweenSystem tweens{*this};
    Input input;
    Camera camera;
    Color background{1, 0.96f, 0.88f, 1};  // the scene's clear colour
    std::unique_ptr<AudioBackend> audio_backend;
    /// Access mode (off unless the settings or the main menu's switch turn it on).
    Access access{*this};
    Services* services = nullptr;  // owned by whoever set it up
    /// The grown-ups' words: what the overlays draw for their English texts (English until a
    /// language is loaded).
    Words words;
    /// The scene the game will open next, once it knows (the loading scene does): its art is
    /// made ahead while it waits. "" when nothing is coming.
    std::string next_scene;
    /// Sounds started so far (every AudioSource::play).
    uint64_t sounds_started = 0;
    /// The soft click of a button whose click starts no sound of its own.
    AudioSource button_click;
    std::mt19937 rng{12345};
    uint32_t particle_rng = 12345;
    std::map<std::string, ParticlePreset> particle_presets;
    /// Hooks run at the end of every frame, after loads (services use it to deliver events).
    std::vector<std::function<void()>> end_of_frame_hooks;
    /// Called after a scene has loaded (services re-create their overlays).
    std::vector<std::function<void()>> on_scene_loaded;

    /// Size of an SVG sprite in world units (100 px per unit), read from its root element.
    Vec2 svg_size(const std::string& file);
    Log* log_ptr() { return &log; }

private:
    friend class Obj;
    friend class SceneLoader;
    struct RoutineEntry {
        std::coroutine_handle<> h;
        Behaviour* owner;
        double wake = 0;
        int64_t not_before = 0;  // frame number
        bool dead = false;       // ended or owner gone: destroyed at a safe point
    };
    void sweep_routines();
    RoutineEntry* routine_entry(std::coroutine_handle<> h);

public:
    /// The object a press at this world point lands on (colliders, sorting order, depth).
    Obj hit_test(Vec3 world);

private:
    void dispatch_pointer();
    void run_updates();
    void run_routines();
    void advance_models(float dt);
    void end_of_frame();
    void do_load(const std::string& name);
    bool install_scene(const void* json_root, const std::string& label, const std::string& scene,
                       int index);
    /// parent_going: called for a child of an object being destroyed, which forgets its
    /// children all at once afterwards.
    void destroy_now(ObjectId id, bool parent_going = false);
    void index_name(ObjectData& d);
    void unindex_name(ObjectData& d);
    void start_pending();
    ObjectData* alloc();
    Obj copy_tree(ObjectData& src, Obj parent, std::vector<std::pair<ObjectId, ObjectId>>& map);

    // Objects live in blocks of slots side by side, made as the count grows and kept for the
    // engine's life: a scene's objects lie close together in memory (the tween phase walks
    // them), and a scene change neither frees nor allocates them one by one.
    static constexpr uint32_t kSlotsPerBlock = 256;
    struct SlotBlock {
        alignas(ObjectData) std::byte bytes[kSlotsPerBlock][sizeof(ObjectData)];
    };
    std::vector<std::unique_ptr<SlotBlock>> blocks_;
    std::vector<ObjectData*> slots_;  // null where the object was destroyed
    std::vector<uint32_t> gens_;      // by slot: the generation last handed out
    std::vector<uint32_t> free_;
    std::vector<ObjectId> order_;  // creation order; dead entries swept at the end of frames
    // Names to objects, looked up every frame: a flat table of ids probed linearly from the
    // name's hash, at most half full. Objects of one name lie in one run of slots in the order
    // they were indexed; a slot whose object is gone is passed over (and dropped when the
    // table is made again). No allocation per object.
    struct NameSlot {
        uint64_t hash = 0;
        ObjectId id;  // not valid: empty
    };
    std::vector<NameSlot> name_slots_;
    size_t names_held_ = 0;
    // While a scene change destroys most objects at once, the names are not forgotten one by
    // one: the index is made again from the objects left (lookups skip the dead meanwhile).
    bool names_stale_ = false;
    void reindex_names();
    void grow_names();
    /// Puts the slot in the first free place of its run (the table has room).
    void put_name(const NameSlot& s);
    /// Calls fn(id) for every slot of that name whose object lives, in the order indexed, until
    /// fn returns true.
    template <class F>
    void each_named(std::string_view name, F&& fn);
    uint64_t next_serial_ = 1;
    std::set<std::string> missing_logged_;

    std::vector<RoutineEntry> routines_;
    std::coroutine_handle<> running_routine_;
    Behaviour* running_owner_ = nullptr;

    struct Pressed {
        Behaviour* b;
        ObjectId obj;
    };
    std::vector<Pressed> pressed_;
    ObjectId pressed_button_;
    ObjectId scrolling_;
    Vec2 press_world_;
    float scroll_start_h_ = 0, scroll_start_v_ = 0;
    bool scroll_taken_ = false;

    std::vector<Behaviour*> pending_start_;
    std::vector<ObjectId> pending_destroy_;
    std::vector<std::pair<ObjectId, Component>> pending_remove_;
    std::vector<Behaviour*> pending_detach_;
    std::optional<std::string> pending_load_;
    std::optional<int> quit_code_;

    std::vector<SceneEntry> build_;
    std::string scene_name_;
    int build_index_ = -1;
    int scene_gen_ = 0;
    int64_t frame_ = 0;
    double time_ = 0;
    double dt_ = 1.0 / 60;
    std::unordered_map<std::string, Vec2> svg_sizes_;
    bool in_frame_ = false;
};

// --- the game's view of the current engine -----------------------------------------------
Engine& engine();
/// The size an SVG file declares, in world units (100 px per unit; 1×1 when it declares none),
/// as sprites without a size of their own get it; empty when the file cannot be read.
std::optional<Vec2> svg_declared_size(const std::string& path);
Obj find(std::string_view name);
template <class T>
T* find_first() {
    return engine().first_of<T>();
}
Obj instantiate(Obj templ, Vec3 world_pos);
void destroy(Obj o);
void load_scene(const std::string& name);
void load_scene(int build_index);
int build_index();
const std::string& scene_name();
void quit(int code);
double time();
float delta_time();
Prefs& prefs();
Input& input();
Camera& camera();
void log_debug(std::string_view text);
void log_error(std::string_view text);

template <class T>
T* Obj::get() const {
    auto* d = data();
    if (!d) return nullptr;
    for (auto& b : d->behaviours)
        if (!b->removed_)
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}
template <class T>
T* Obj::add() const {
    if (!e_) return nullptr;
    return static_cast<T*>(e_->attach(*this, e_->registry.find(typeid(T))));
}
template <class T>
void Obj::remove() const {
    if (auto* b = get<T>()) remove_behaviour(b);
}

}  // namespace sk
