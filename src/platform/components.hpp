#pragma once
// The built-in components an object can carry. They are plain models: the engine keeps their
// state, the backends draw and play them. Game code reaches them through Obj.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.hpp"

namespace sk {

class Engine;
class Log;
struct ObjectData;

/// One sprite of a collection: a named SVG file with its size in world units and its pivot
/// (0..1 from the left and from the bottom; 0.5, 0.5 is the centre).
struct SpriteInfo {
    std::string name;
    std::string file;  // path below assets/art, e.g. "slice/bowl.svg"
    Vec2 size{1, 1};
    Vec2 pivot{0.5f, 0.5f};
};

class Sprite {
public:
    std::vector<SpriteInfo> sprites;
    int current = 0;  // index into sprites, -1 when none is shown
    Color color;      // alpha above 1 is kept as set and drawn as 1
    int order = 0;    // sorting order: higher is drawn later (on top)
    bool enabled = true;
    bool flip_x = false;

    /// Shows the sprite of that name; an unknown name logs an error and changes nothing.
    bool set(const std::string& name);
    bool set_index(int index);
    /// The name of the current sprite, "" when none.
    const std::string& name() const;
    const SpriteInfo* info() const;
    int index_of(const std::string& name) const;
    float alpha() const { return color.a; }
    void set_alpha(float a) { color.a = a; }

    Log* log = nullptr;
    std::string owner_name;
};

struct AnimClip {
    std::vector<std::string> frames;  // sprite names of the object's Sprite
    float fps = 12;
    bool loop = true;
};

class Animator {
public:
    std::map<std::string, AnimClip> clips;
    std::string default_clip;

    /// Plays the named clip (the default when empty). A clip that is already playing is not
    /// restarted.
    void play(const std::string& clip = {});
    void stop();
    void pause();
    void resume();
    bool is_playing() const { return playing_ && !paused_; }
    const std::string& clip() const { return clip_; }
    /// The sprite name of the frame on show, "" when no clip has played.
    std::string current_frame_name() const;
    int frame_index() const { return frame_; }
    bool finished() const { return finished_; }

    /// Advances the clip; returns the frame's sprite name to show when it changed.
    const std::string* advance(float dt);

private:
    std::string clip_;
    bool playing_ = false, paused_ = false, finished_ = false;
    float t_ = 0;
    int frame_ = 0;
};

/// A plain piece drawn as coloured geometry rather than as tinted art: one colour, an edge a
/// shade darker. Its sizes are shares of the particle's size.
struct ParticleShape {
    enum Kind { kNone, kRoundedRect };
    Kind kind = kNone;
    Vec2 size{1, 1};             // width and height, the edge included
    float corner = 0;            // the corners' radius
    float rim = 0;               // the edge's width (0: none)
    Color rim_tint{1, 1, 1, 1};  // the edge's colour: the particle's colour times this
};

/// Particle presets are data (assets/particles.json); the system simulates what it emitted so
/// the renderer can draw it.
struct ParticlePreset {
    std::string sprite;  // file below assets/art (unused when the preset has a shape)
    ParticleShape shape;
    int burst = 20;         // particles at play
    float rate = 0;         // particles per second while playing (0: burst only)
    float duration = 0.5f;  // emission time for rate systems
    float lifetime = 1.0f;
    float speed = 3.0f;
    float spread = 360.0f;  // degrees around "up"
    float gravity = -4.0f;
    float size = 0.3f, size_end = 0.1f;
    std::vector<Color> colors{{1, 1, 1, 1}, {1, 1, 1, 0}};
    bool loop = false;
};

struct Particle {
    Vec3 pos, vel;
    float age = 0, life = 1;
    float spin = 0;
};

class Particles {
public:
    std::string preset_name;
    ParticlePreset preset;
    int order = 50;
    bool play_on_awake = false;

    /// Starts emitting (a burst, then the rate); while it is emitting a play changes nothing.
    void play();
    void stop();
    bool is_playing() const { return emitting_ || !live.empty(); }
    bool is_emitting() const { return emitting_; }
    /// Plays that started an emission.
    int plays() const { return plays_; }

    void simulate(float dt, Vec3 origin, uint32_t& rng);
    std::vector<Particle> live;

private:
    bool emitting_ = false;
    bool pending_burst_ = false;
    float emit_t_ = 0, emit_acc_ = 0;
    int plays_ = 0;
};

class AudioSource {
public:
    std::string clip;  // path below assets/sounds
    float volume = 1;
    bool loop = false;
    bool music = false;  // music follows the music toggle, effects the effects toggle
    bool play_on_awake = false;
    float length = 0;  // seconds, read from the file when the scene loads (0: unknown)

    void play();  // restarts a playing source
    void stop();
    void pause();
    void unpause();
    bool is_playing() const { return playing_ && !paused_; }
    bool paused() const { return paused_; }
    int plays() const { return plays_; }

    /// Bookkeeping: a non-looping source stops when its length has passed.
    void advance(float dt);

    Engine* engine = nullptr;
    ObjectData* owner = nullptr;
    int channel = -1;  // backend's handle

private:
    bool playing_ = false, paused_ = false;
    float t_ = 0;
    int plays_ = 0;
};

struct Binding;

class Button {
public:
    bool enabled = true;
    std::vector<std::shared_ptr<Binding>> on_click;
    std::vector<std::function<void()>> on_click_fns;  // code-made buttons (service overlays)
    bool pressed = false;                             // the pressed look while the pointer holds it
    float pressed_scale = 0.92f;
    /// Whether access mode's scan offers it (the ad banner is never offered to a child).
    bool scanned = true;
};

class Collider {
public:
    Vec2 size{1, 1};
    Vec2 offset{0, 0};
    bool enabled = true;
};

class ScrollView {
public:
    bool horizontal_enabled = true, vertical_enabled = false;
    Vec2 viewport{5, 2};  // world size of the visible window, centred on the object
    std::string content;  // name of the child that moves
    Vec2 content_size{10, 2};

    float horizontal() const { return h_; }
    float vertical() const { return v_; }
    void set_horizontal(float v) { h_ = v; }
    void set_vertical(float v) { v_ = v; }

private:
    float h_ = 0, v_ = 1;
};

/// Clips the drawing of an object's descendants to a sprite's opaque pixels: the object's own
/// sprite, or that of the active object named by shape. Each pixel of theirs keeps as much of
/// its alpha as the sprite has there, so soft edges stay soft. The descendants are drawn
/// together, in their own order, right after the object itself (or, with no sprite of its own,
/// where the first of them falls in the order).
class SpriteMask {
public:
    bool enabled = true;
    std::string shape;  // "" : the object's own sprite
};

class Text {
public:
    std::string text;
    float size = 0.5f;  // world units
    Color color{0.25f, 0.2f, 0.3f, 1};
    int order = 0;
    bool enabled = true;
    int align = 0;  // -1 left, 0 centre, 1 right
};

}  // namespace sk
