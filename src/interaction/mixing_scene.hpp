#pragma once
// The controller of a mixing scene, the part the cupcake's batter and the slice's dough share:
// the bowl bar's sweep, the Back key, the bowl and blender swaps, the blender's fresh drag and
// the way on. A recipe's controller derives from it with its own numbers (Self::kSteps) and adds
// its arming operations and what it does with the looks.

#include <string>

#include "game_state/level_table.hpp"
#include "interaction/auto_scroll.hpp"
#include "interaction/mixing_bowl.hpp"
#include "platform/behaviour.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"

namespace game::mixing {

struct SceneSteps {
    const BowlSwap* swap;
    const char* blender_scroll;  // the blender bar's scroll view
    float bowl_aside_x;          // where the bowl steps to when the blender choice opens
    const char* blender;         // the blender object, with the BlenderDrag class
    int level;                   // the step the scene goes on to
};

template <class Self, class BlenderDrag>
class MixingScene : public sk::Behaviour {
public:
    std::string s;    // the chosen bowl look
    std::string bow;  // the chosen look of the bowl's front
    std::string bl;   // the chosen blender look

    void start() override { start_routine(AutoScroll(sk::find("P"), 0, 1, 2)); }
    void update() override {
        if (sk::input().back_held) sk::load_scene("Scene1");
    }

    void bowl_cg(const std::string& bo) {
        s = bo;
        start_routine(bowlinout());
    }
    void blender_btn() { open_blender_choice(*this, steps().blender_scroll, steps().bowl_aside_x); }
    void blender_cg(const std::string& b) {
        bl = b;
        start_routine(blender_wait());
    }
    void drage_blen() {
        const sk::Obj blender = sk::find(steps().blender);
        blender.template remove<BlenderDrag>();
        blender.template add<BlenderDrag>();
    }
    void next() { start_routine(wait()); }

    sk::Routine bowlinout() { return bowl_swap(*steps().swap, s, bow); }
    sk::Routine blender_wait() {
        return blender_swap(steps().blender, bl, [] {
            if (auto* scene = sk::find_first<Self>()) scene->drage_blen();
        });
    }
    sk::Routine wait() { return game::leave_for(steps().level); }

    /// Registers the class with the fields and operations every mixing scene has.
    static sk::ClassBuilder<Self> add_to(sk::Registry& r, const char* name) {
        using Look = std::string Self::*;
        sk::ClassBuilder<Self> b = r.add<Self>(name);
        b.field("s", static_cast<Look>(&Self::s))
            .field("bow", static_cast<Look>(&Self::bow))
            .field("bl", static_cast<Look>(&Self::bl))
            .op("bowl_bar", &Self::bowl_bar)
            .op("bowl_cg", &Self::bowl_cg)
            .op("blender_btn", &Self::blender_btn)
            .op("blender_cg", &Self::blender_cg)
            .op("drage_blen", &Self::drage_blen)
            .op("eg", &Self::eg)
            .op("next", &Self::next);
        return b;
    }

private:
    static const SceneSteps& steps() { return Self::kSteps; }
};

}  // namespace game::mixing
