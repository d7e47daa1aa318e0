/*
 * Holds small behaviours that mostly work alone, each acting on its own object or on one found by
 * name. The music is the exception: its awake() looks for an earlier copy and its start() relies
 * on the result. Links_Fun copies addresses from the link settings for other menus to read.
 */
#include "menus/small_effects.hpp"

#include "menus/links.hpp"
#include "platform/engine.hpp"
#include "platform/registry.hpp"
#include "platform/tween.hpp"

namespace game {

void Dontdestroy::start() {
    sk::log_debug("not destroy on load");
    object().survive();
}

void notdestroy::start() {
    object().survive();
}

void BgSoundScript::awake() {
    // Coming back to the scene that holds the music makes a second music object: it steps
    // aside before it plays, so one track plays however often the scene returns.
    const sk::Obj self = object();
    for (const sk::Obj& other : sk::engine().find_all(self.name())) {
        // Only an object already marked as surviving counts as earlier. That mark is set in
        // start(), so on the first load nothing matches and the music stays.
        if (other == self || !other.data()->survives || other.data()->destroy_pending) continue;
        auto* first = other.get<BgSoundScript>();
        if (!first || first->yielded()) continue;
        yielded_ = true;
        enabled = false;
        // Silenced before destroy(), because an object can still exist for a while with its
        // destruction pending.
        self.audio().play_on_awake = false;
        if (self.audio().is_playing()) self.audio().stop();
        sk::destroy(self);
        return;
    }
}

void BgSoundScript::start() {
    // A newcomer that gave way must not be marked as surviving, or it would look like the
    // established music to the search in awake().
    if (!yielded_) object().survive();
}

void Click_Particle_Script::start() {
    sk::find("Click_Particale").particles().order = 20;
}

void Click_Particle_Script::update() {
    const sk::Input& in = sk::input();
    if (!in.down) return;
    mousex = in.pointer.x;
    mousey = in.pointer.y;
    const sk::Vec3 w = sk::camera().screen_to_world({mousex, mousey, 0});
    mouseposition = {w.x, w.y};
    sk::Obj burst = sk::find("Click_Particale");
    // The depth is always -5, whatever z the camera conversion returned.
    burst.set_local_position({mouseposition.x, mouseposition.y, -5});
    burst.particles().play();
}

void JumpScript::start() {
    const sk::Vec3 p = object().position();
    // From y = 2 the object rises to 2.1 in 0.5 s and returns in the next 0.5 s.
    sk::tw::move_to(object(), {{"position", sk::Vec3{p.x, p.y + 0.1f, 0}},
                               {"easeType", std::string("linear")},
                               {"time", 0.5f},
                               {"loopType", std::string("pingPong")}});
}

void GetName::NameStore() {
    name = object().name();
    sk::log_debug("Name of scene" + name);
}

void testScript::drag() {
    object().set_parent(ScrollView, true);
}

void testScript::release() {
    object().set_parent(content, true);
}

void Links_Fun::start() {
    account_links();
}

void Links_Fun::account_links() {
    // For this account the three addresses are overwritten at start, so values given to them as
    // scene fields do not last.
    if (currentAccount != SelectAccount::Plumcove) return;
    const auto& links = link_settings();
    facebook = links.MakerPageUrl;
    more = links.MakerPageUrl;
    privacy = links.PrivacyPolicyUrl;
}

static sk::AutoRegister reg([](sk::Registry& r) {
    r.add<Dontdestroy>("Dontdestroy");
    r.add<notdestroy>("notdestroy");
    r.add<BgSoundScript>("BgSoundScript");
    r.add<Click_Particle_Script>("Click_Particle_Script");
    r.add<JumpScript>("JumpScript").field("pos", &JumpScript::pos);
    r.add<GetName>("GetName").field("name", &GetName::name).op("NameStore", &GetName::NameStore);
    r.add<testScript>("testScript")
        .field("content", &testScript::content)
        .field("ScrollView", &testScript::ScrollView)
        .field("pos", &testScript::pos)
        .needs_collider();
    r.add<Links_Fun>("Links_Fun")
        .field("more", &Links_Fun::more)
        .field("privacy", &Links_Fun::privacy)
        .field("facebook", &Links_Fun::facebook)
        .enum_field("currentAccount", &Links_Fun::currentAccount, {"Plumcove"});
});

}  // namespace game
