#pragma once
// Access mode: the game played without dragging. The pieces a child can act on now (enabled
// buttons and objects whose touch class takes a press, fully on screen and not covered) are
// highlighted one after the other, by a timer or by the arrow keys; one key, a switch or a tap
// anywhere chooses. A chosen button is tapped; a chosen draggable piece is pressed and held,
// the places its drop rules ask about are offered next, and choosing one carries the piece
// there through the same pointer path a finger takes: a press, drag steps along a smooth line,
// a hold while the piece's effect is still under way, a release.
//
// The service knows nothing of recipes: it reads colliders, buttons, the touch flag of the
// classes and the names the drop rules ask about (Access::asked), and writes the engine's raw
// pointer before each frame's pointer pass.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/components.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"

namespace sk {

class Engine;
struct Input;

/// The keys the service listens to. Other: any other key, which chooses (one switch).
enum class Key { Space, Return, Left, Right, Up, Down, Other };

/// "Space", "Return", "Left", "Right", "Up", "Down" (the runner's key names).
std::optional<Key> key_named(std::string_view name);

class Access {
public:
    explicit Access(Engine& e);

    /// Seconds between automatic moves of the highlight; 0: it moves only on the arrow keys.
    /// The first arrow key stops the automatic moves for good.
    double scan_seconds = 1.5;
    /// While it says yes (the parental gate is open), the service steps aside: the pointer
    /// goes through as it is and keys are dropped, so the gate stays a grown-up's task.
    std::function<bool()> stand_aside;
    /// The soft tick heard on each move of the highlight.
    AudioSource tick;

    bool on() const { return on_; }
    void set_on(bool on);

    /// A key went down (backends and the runner); it acts in the next frame.
    void key(Key k);
    /// A carried piece's drop rules asked whether it is over the object named target.
    void asked(std::string_view target);

    /// Run by the engine at the start of every frame, before the pointer is dispatched.
    void before_pointer(Input& in);

    /// What can be chosen now, in reading order (top row first, left to right).
    std::vector<Obj> pieces();

    enum class Phase { Browse, Aim, Carry, Hold };
    Phase phase() const { return phase_; }

    /// The ring to draw, in world units: around the highlighted piece, or around the place a
    /// held piece would be carried to. None while nothing is highlighted.
    struct Ring {
        Rect box;
        bool target = false;
    };
    std::optional<Ring> ring();

    /// The highlighted piece while browsing (none otherwise).
    Obj highlighted();

private:
    struct Point {
        Vec2 px;
        double at;  // seconds from the start of the carry
    };

    void browse(Input& in, bool choose, int steps);
    void aim(Input& in, bool choose, int steps);
    void carry(Input& in);
    void hold(Input& in);
    void let_go(Input& in);
    void choose_piece(Obj piece, Input& in);
    void moved();
    const ObjectData* scroll_bar_of(const ObjectData& d);
    Rect window_of(const ObjectData& bar);
    void reveal(Obj piece);
    void announce();
    bool piece_still_held();
    std::vector<Obj> targets() const;
    uint64_t look_of_scene();

    Engine& e_;
    bool on_ = false;
    Phase phase_ = Phase::Browse;
    std::vector<Key> keys_;
    bool keys_used_ = false;  // an arrow key was pressed: the timer no longer moves
    double scan_timer_ = 0;
    bool finger_before_ = false;  // the backend's own press on the frame before

    ObjectId current_;                 // the highlighted piece (browse)
    int place_ = 0;                    // its place in the list
    bool standing_in_ = false;         // it went: the next piece to come in takes the highlight
    std::vector<ObjectId> last_list_;  // what was offered on the frame before
    std::vector<ObjectId> idle_;       // pieces whose drop rules asked about nothing, this scene
    int scene_gen_ = -1;

    // The piece held or carried.
    ObjectId piece_;
    const void* piece_class_ = nullptr;  // the touch behaviour that took the press
    Vec2 grip_;                          // where it was pressed, in pixels
    std::vector<std::string> asked_now_, asked_before_;
    bool aim_ready_ = false;
    int aim_frames_ = 0;
    int aim_index_ = 0;  // 0: the place it is carried to, 1: back where it was
    std::vector<Point> path_;
    double carry_t_ = 0;
    double hold_t_ = 0, still_t_ = 0;
    uint64_t look_ = 0;
    Vec2 pointer_;
    bool pressed_ = false;
    int taps_ = 0;  // taps on tap pieces so far: each lands a little apart
};

}  // namespace sk
