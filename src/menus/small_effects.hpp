#pragma once
// Small classes scenes attach for things outside any recipe step: objects that outlive their
// scene (the music, the treats), the tap burst, a gentle bob, re-parenting while dragged out of
// a scroll view, the menus' link holder and a name logger.

#include <string>

#include "platform/behaviour.hpp"
#include "platform/math.hpp"

namespace game {

/// Keeps its object across scene loads, and says so in the log.
class Dontdestroy : public sk::Behaviour {
public:
    void start() override;
};

/// Keeps its object across scene loads, quietly.
class notdestroy : public sk::Behaviour {
public:
    void start() override;
};

/// The background music: kept across scene loads. When the scene holding it is loaded again,
/// the newcomer gives way to the music already playing.
class BgSoundScript : public sk::Behaviour {
public:
    void awake() override;
    void start() override;

    /// True for a newcomer that gave way.
    bool yielded() const { return yielded_; }

private:
    bool yielded_ = false;
};

/// A particle burst wherever the screen is tapped.
class Click_Particle_Script : public sk::Behaviour {
public:
    float mousex = 0, mousey = 0;
    sk::Vec2 mouseposition;

    void start() override;
    void update() override;
};

/// Bobs its object 0.1 units up and back, forever.
class JumpScript : public sk::Behaviour {
public:
    float pos = 0;

    void start() override;
};

class GetName : public sk::Behaviour {
public:
    std::string name;

    void NameStore();
};

/// While dragged the object hangs under the scroll view (so it can leave it); let go, it goes
/// back under the content.
class testScript : public sk::Behaviour {
public:
    sk::Obj content;
    sk::Obj ScrollView;
    sk::Vec3 pos;

    void drag() override;
    void release() override;
};

enum class SelectAccount : int { Plumcove = 0 };

/// Holds the menus' link addresses for the chosen account.
class Links_Fun : public sk::Behaviour {
public:
    std::string more, privacy, facebook;
    SelectAccount currentAccount = SelectAccount::Plumcove;

    void start() override;
    void account_links();
};

}  // namespace game
