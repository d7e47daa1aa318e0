#pragma once
// Eating the finished treat: a tap inside the treat's rectangle takes a bite, a copy of the
// bite template "DPM" hung under "Container", with a crunch.

#include <cstdint>

#include "interaction/drag_pattern.hpp"

namespace game {

/// Takes one bite at the tapped point: the log line, the copy of "DPM" at (x, y, 0) under
/// "Container" (keeping its place). The sound is the caller's.
void take_bite(sk::Vec3 world);

/// Where a treat can be bitten and what it sounds like.
struct EatRules {
    TapRect rect;
    const char* sound;
};

class Eater : public TapPattern {
protected:
    explicit Eater(const EatRules& rules) : rules_(rules) {}
    void on_tap(sk::Vec3 w) override;
    /// Right after each bite, before its sound.
    virtual void bitten() {}
    /// After the sound.
    virtual void swallowed() {}

private:
    const EatRules& rules_;
};

/// The cupcake: from the third bite on every bite also plays tween id "9".
class cakeeate : public Eater {
public:
    static const EatRules kRules;
    cakeeate() : Eater(kRules) {}
    int32_t j = 0;  // bites taken

protected:
    void bitten() override { ++j; }
    void swallowed() override;
};

/// The ice candy.
class candyeat : public Eater {
public:
    static const EatRules kRules;
    candyeat() : Eater(kRules) {}
    int32_t i = 0;  // unused
};

/// The watermelon slice.
class EatScript : public Eater {
public:
    static const EatRules kRules;
    EatScript() : Eater(kRules) {}
    int32_t i = 0;  // unused
};

}  // namespace game
