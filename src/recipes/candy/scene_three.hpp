#pragma once
// "candy_selection": the child picks the candy's shape and its four colour layers from a panel
// that sweeps by itself; every pick shows on the candy at once and is kept for the later scenes.

#include <string>

#include "platform/behaviour.hpp"

namespace game {

/// Puts a shape on "sh" at full size and calls "next" in to x 2.48 two seconds later. Both
/// shape scenes' buttons do this; only the shape choice keeps what it shows.
void show_shape(const std::string& s);

class SceneThree : public sk::Behaviour {
public:
    void start() override;
    void update() override;

    void shap_cg(const std::string& s);
    void Gcolor(const std::string& g);
    void redcolor(const std::string& r);
    void whitecolor(const std::string& w);
    void freez(const std::string& f);
    void next();

    /// Sparkle, then on through the loading scene to the colouring (level 5).
    sk::Routine wait();
};

}  // namespace game
