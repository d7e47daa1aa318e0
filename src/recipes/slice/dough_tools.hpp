#pragma once
// The slice recipe's tools: the ingredient bars and the blender of the mixing scene, the
// rolling pin and the cutter that shape the dough, the colour pots and the seed brush that
// decorate the slice. Drag and its quieter twin DCcolor share one set of rules.

#include "interaction/drag_pattern.hpp"

namespace game {

class DoughTool : public DragPattern {
public:
    /// Sparkles "sp" and the sound "mg".
    static void sparkle();
    /// The dough has been rolled flat: the pin gives up its Drag and rolls away.
    static void rolled();
    /// The dough "Layer" and the flat dough "simple_layer1" stop changing where they are.
    static void hold_dough();

protected:
    /// quiet: the DCcolor way (no press sound, no blender clamp, fewer sounds, eight seeds).
    explicit DoughTool(bool quiet) : quiet_(quiet) {}

    void on_pressed() override;
    void drop_rules(sk::Vec3 point) override;
    void on_release() override;

private:
    void rolling_rule(sk::Vec3 point);
    void blender_rule(sk::Obj blender, sk::Vec3 point);
    void cutter_rule(sk::Vec3 point);
    void pot_rule(sk::Obj pot, sk::Vec3 point);
    void brush_rule(sk::Vec3 point);

    bool quiet_;
};

class Drag final : public DoughTool {
public:
    Drag() : DoughTool(false) {}
    void f() { sparkle(); }
    void rollercomp() { rolled(); }
};

class DCcolor final : public DoughTool {
public:
    DCcolor() : DoughTool(true) {}
    void rollercomp() { rolled(); }
};

}  // namespace game
