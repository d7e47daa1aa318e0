#pragma once
// The candy "sh" carried into the freezer "fr". The first drag step inside the freezer gives up
// the drag for good: the candy slides onto its shelf, the door shuts, the frost grows, the door
// opens and the freezer rolls away.

#include "interaction/drag_pattern.hpp"

namespace game {

class freezdrage final : public DragPattern {
public:
    /// The door has shut: the cold comes on, frost and meter grow, the door opens again.
    static void freeze_begins();
    /// The meter is full: the candy is frozen, the freezer leaves and "next" comes in.
    static void freeze_ends();

    void f() { freeze_begins(); }
    void s() { freeze_ends(); }

protected:
    void drop_rules(sk::Vec3 point) override;
};

}  // namespace game
