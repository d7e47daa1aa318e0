// The hands lead: in every scene of the build order each hand either glides from the thing to
// drag to where it goes and back, or taps the thing to press; none stands still or only bobs,
// and its loop runs from the moment the hand shows.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "support/test_support.hpp"

namespace sk {
namespace {

constexpr const char* kHand = "ui/hand.svg";
constexpr float kShortestGlide = 1.0f;  // world units: less is a bob, not a way to follow

bool shows_a_hand(const ObjectData& d) {
    if (!d.sprite) return false;
    for (const SpriteInfo& s : d.sprite->sprites)
        if (s.file == kHand) return true;
    return false;
}

bool is_move(TweenProp p) {
    return p == TweenProp::Move || p == TweenProp::LocalMove;
}
bool is_bob(TweenProp p) {
    return p == TweenProp::MoveX || p == TweenProp::MoveY || p == TweenProp::LocalMoveX ||
           p == TweenProp::LocalMoveY;
}

// The hint the code shows and destroys: the hand's own object, or the parent of a tapping hand.
const ObjectData* hint_of(Engine& e, const ObjectData& hand) {
    const ObjectData* up = e.data(hand.parent);
    const std::string suffix = "_hand";
    if (up && hand.name == up->name + suffix) return up;
    return &hand;
}

TEST(Hints, EveryHandGlidesOrTapsFromTheMomentItShows) {
    std::vector<std::string> faults;
    int glides = 0, taps = 0;
    test::TestEngine names;
    for (const SceneEntry& scene : names.e.build_order()) {
        test::TestEngine t;
        ASSERT_TRUE(t.load(scene.file)) << scene.file;
        // Right after the load: the autoplay tweens have started, the others wait for their id.
        const std::vector<Tween> tweens = t.e.tweens.all();
        for (ObjectData* d : t.e.objects()) {
            if (!shows_a_hand(*d)) continue;
            const ObjectData* hint = hint_of(t.e, *d);
            auto fault = [&](const std::string& why) {
                faults.push_back(scene.file + ": \"" + hint->name + "\" " + why);
            };
            // Ids that show the hint by an authored tween: a loop of one of them starts with it.
            // A hand the code shows plays its own tweens as it shows it (the mixing's first
            // hand, whose tween id is its name).
            std::vector<std::string> showing{hint->name};
            for (const Tween& tw : tweens)
                if (tw.target == hint->id && tw.prop == TweenProp::Scale && tw.to.x > 0)
                    showing.push_back(tw.id);
            auto starts_when_shown = [&](const Tween& tw) {
                return tw.state != TweenState::Idle ||
                       std::find(showing.begin(), showing.end(), tw.id) != showing.end();
            };
            int leads = 0;
            for (const Tween& tw : tweens) {
                if (tw.loops != -1) continue;
                const bool on_hint = tw.target == hint->id, on_hand = tw.target == d->id;
                if (!on_hint && !on_hand) continue;
                if (is_bob(tw.prop)) fault("only bobs on the spot");
                if (is_move(tw.prop) && on_hint) {
                    const Vec3 from =
                        tw.prop == TweenProp::Move ? t.e.world_matrix(*hint).t : hint->local_pos;
                    const float way = std::hypot(tw.to.x - from.x, tw.to.y - from.y);
                    if (way < kShortestGlide) fault("glides only " + std::to_string(way));
                    if (tw.loop_type != LoopType::Yoyo) fault("jumps back instead of gliding back");
                    if (!starts_when_shown(tw)) fault("glides only later than it shows");
                    ++leads, ++glides;
                }
                if (tw.prop == TweenProp::Scale && on_hand && hint != d) {
                    if (tw.loop_type != LoopType::Yoyo || tw.to.x < 0.7f || tw.to.x > 0.95f)
                        fault("does not tap (a small bob of its size)");
                    if (!starts_when_shown(tw)) fault("taps only later than it shows");
                    ++leads, ++taps;
                }
            }
            if (leads != 1) fault("has " + std::to_string(leads) + " loops that lead, not one");
        }
    }
    std::string all;
    for (auto& f : faults) all += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << all;
    EXPECT_GT(glides, 10);
    EXPECT_GT(taps, 10);
}

}  // namespace
}  // namespace sk
