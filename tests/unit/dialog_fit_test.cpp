// Every service dialog's words stay inside their panel, and a button's label inside its button,
// in every shipped language at the three screen shapes the game is looked at in. Measured on the
// drawn picture: each text is drawn alone and its ink is found.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/backend_sdl/renderer.hpp"
#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace sk {
namespace {

// Ink of the text as drawn, in world units; empty (min > max) when nothing is drawn.
Rect ink_of(test::TestEngine& t, Offscreen& off, const ObjectData& text) {
    // Each entry pairs a pointer with the flag it had before std::exchange turned it off. The two
    // loops after the render put back that saved value, so an item that was already hidden stays
    // hidden and the next text measured starts from the same scene.
    std::vector<std::pair<Sprite*, bool>> sprites;
    std::vector<std::pair<Text*, bool>> texts;
    for (ObjectData* d : t.e.objects()) {
        if (d->sprite)
            sprites.push_back({d->sprite.get(), std::exchange(d->sprite->enabled, false)});
        if (d->text && d != &text)
            texts.push_back({d->text.get(), std::exchange(d->text->enabled, false)});
    }
    // Opaque black behind the one text still enabled means that a bright pixel can be counted as
    // its ink. The engine's own colour is put back right after the render.
    const Color background = std::exchange(t.e.background, Color{0, 0, 0, 1});
    off.render(t.e);
    t.e.background = background;
    const Image img = off.image();
    for (auto& [s, was] : sprites) s->enabled = was;
    for (auto& [x, was] : texts) x->enabled = was;

    // The box starts inside out, so the first ink pixel sets all four sides. With no ink, x1 stays
    // at -1 and the early return hands back a rectangle whose min is above its max.
    int x0 = img.w, y0 = img.h, x1 = -1, y1 = -1;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const auto p = img.at(x, y);
            if (std::max({p[0], p[1], p[2]}) < 24) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 < 0) return {{1, 1}, {0, 0}};
    // A copy takes the picture's size, so pixels convert to world units at the scale they were
    // drawn in and the engine's camera is left alone.
    Camera cam = t.e.camera;
    cam.screen_w = img.w, cam.screen_h = img.h;
    // Picture rows grow downwards and world y grows upwards, so the lowest world corner comes from
    // the largest row. The added one reaches the far edge of the last pixel: ink in columns 10 to
    // 19 spans 10 to 20.
    const Vec3 a = cam.screen_to_world({float(x0), float(y1 + 1), 0});
    const Vec3 b = cam.screen_to_world({float(x1 + 1), float(y0), 0});
    return {{a.x, a.y}, {b.x, b.y}};
}

struct Dialog {
    const char* name;
    const char* panel;
    std::function<void(Services&, test::TestEngine&)> open;
    const char* only = nullptr;  // the one text measured, against the panel
};

/// Opens the gate for a purpose with the longest sum of the language among a few hundred
/// questions.
void open_longest_gate(Services& s, test::TestEngine& t, const char* purpose) {
    // Seeding before each opening makes a question repeatable, so the winning seed can bring its
    // question back after the search. The comparison is strict, so the earliest of equally long
    // questions wins.
    uint32_t longest = 0;
    size_t most = 0;
    for (uint32_t seed = 0; seed < 300; ++seed) {
        s.gate.seed(seed);
        s.gate.open({});
        if (size_t n = s.gate.drawn_question().size(); n > most) most = n, longest = seed;
        s.gate.dismiss();
    }
    // The engine removes destroyed objects at a frame's end, so this frame separates the trial
    // openings from the one that gets measured.
    t.frames(1);
    s.gate.seed(longest);
    s.gate.open({}, purpose);
}

// The request gets ten frames before the show; the same wait stands between loading and showing
// the consent dialog.
void show_interstitial(Services& s, test::TestEngine& t) {
    s.ads.request_interstitial("i");
    t.frames(10);
    s.ads.show_interstitial("i");
}

// The parameter is a language tag as the words loader takes it.
class DialogText : public testing::TestWithParam<std::string> {};

TEST_P(DialogText, FitsInsideItsPanelAtEveryScreenShape) {
    const Dialog dialogs[] = {
        {"parental gate", "ParentalGatePanel", [](Services& s, auto&) { s.gate.open({}); }},
        {"gate, longest, ad settings", "ParentalGatePanel",
         [](Services& s, test::TestEngine& t) {
             open_longest_gate(s, t, ParentalGate::kAdSettings);
         }},
        {"gate, longest, access switch", "ParentalGatePanel",
         [](Services& s, test::TestEngine& t) {
             open_longest_gate(s, t, ParentalGate::kAccessMode);
         }},
        {"alert", "AlertDialogPanel",
         [](Services& s, auto&) {
             s.alert.show("GDPR Ads Consent", "GDPR Ads Consent Has Been Revoked", "Ok");
         }},
        {"rating", "RatingDialogPanel", [](Services& s, auto&) { s.rating.show(); }},
        {"consent", "ConsentDialogPanel",
         [](Services& s, test::TestEngine& t) {
             s.ads.load_consent_dialog();
             t.frames(10);
             s.ads.show_consent_dialog();
             s.gate.answer(true);  // the grown-up's question first
         }},
        {"banner's mark", "HouseAdBannerMark",
         [](Services& s, test::TestEngine&) { s.ads.create_banner("b", 1); },
         "HouseAdBannerMarkText"},
        {"interstitial's mark", "HouseAdMark", show_interstitial, "HouseAdMarkText"},
    };
    constexpr float kMargin = 0.08f;  // the panel's rim
    for (test::ScreenShape size : test::kScreenShapes)
        for (const Dialog& dialog : dialogs) {
            SCOPED_TRACE(std::string(dialog.name) + " at " + std::to_string(size.w) + "x" +
                         std::to_string(size.h));
            // A new engine for each pairing of shape and dialog keeps panels and texts of one case
            // out of the next one's measurements.
            test::TestEngine t;
            // The words are loaded before the services exist, so dialogs are built in the tested
            // language. The tag check stops the test if another language was loaded in its place.
            t.e.words.load(t.e.data_dir, GetParam(), &t.e.log);
            ASSERT_EQ(t.e.words.tag(), GetParam());
            ASSERT_TRUE(t.error_lines.empty()) << t.error_lines.front();
            t.e.camera.screen_w = size.w, t.e.camera.screen_h = size.h;
            ASSERT_TRUE(t.load("fixtures/frame_blank.json"));
            Services services(t.e, load_settings(t.e.data_dir, &t.e.log));
            dialog.open(services, t);
            t.frames(12);
            Obj panel = t.obj(dialog.panel);
            ASSERT_TRUE(panel) << dialog.panel;
            const Rect frame = t.e.bounds(*panel.data());
            // The picture has the same size as the camera's screen, so the shape laid out is the
            // shape drawn.
            Offscreen off(size.w, size.h, t.e.data_dir);
            int measured = 0;
            for (ObjectData* d : t.e.objects()) {
                if (!d->text || !d->text->enabled || d->text->text.empty() ||
                    !t.e.active_in_hierarchy(*d) || (dialog.only && d->name != dialog.only))
                    continue;
                // A label sits in its button; everything else in the panel.
                const ObjectData* up = t.e.data(d->parent);
                // A parent counts as a button here when it has both a button and a sprite, since
                // the sprite gives it bounds to fit in. Rows that name a single text skip this and
                // use the panel.
                const bool label = !dialog.only && up && up->button && up->sprite;
                const Rect box = label ? t.e.bounds(*up) : frame;
                // With the margin of 0.08, a panel from -2 to 2 allows ink from -1.92 to 1.92;
                // with 0.02, a button from -1 to 1 allows -0.98 to 0.98.
                const float margin = label || dialog.only ? 0.02f : kMargin;
                const Rect ink = ink_of(t, off, *d);
                if (ink.min.x > ink.max.x) continue;  // a blank line
                ++measured;
                EXPECT_TRUE(box.min.x + margin <= ink.min.x && ink.max.x <= box.max.x - margin &&
                            box.min.y + margin <= ink.min.y && ink.max.y <= box.max.y - margin)
                    << "\"" << d->text->text << "\" (" << d->name << ") runs from " << ink.min.x
                    << "," << ink.min.y << " to " << ink.max.x << "," << ink.max.y << ", outside "
                    << (label ? up->name : dialog.panel) << " " << box.min.x << "," << box.min.y
                    << " to " << box.max.x << "," << box.max.y;
            }
            // Without this count, a dialog whose texts were all skipped would pass with nothing
            // compared.
            EXPECT_GE(measured, dialog.only ? 1 : 2) << "the dialog shows its words";
        }
}

// GoogleTest accepts letters, digits and underscores in a parameter's name, so a tag such as
// "pt-BR" becomes "pt_BR".
std::string tag_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, DialogText, testing::ValuesIn(shipped_locales(SK_DATA_DIR)),
                         tag_name);

}  // namespace
}  // namespace sk
