// Every shipped scene file loads, and plays its first seconds without looking up a name it
// lacks.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> shipped_scene_files() {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(fs::path(SK_DATA_DIR) / "scenes"))
        if (entry.path().extension() == ".json" && entry.path().filename() != "build.json")
            out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class ShippedScene : public ::testing::TestWithParam<std::string> {};

}  // namespace

TEST_P(ShippedScene, LoadsAndFindsEveryNameItLooksUp) {
    sk::test::TestEngine t;
    sk::Services services(t.e, sk::load_settings(t.e.data_dir, &t.e.log));
    ASSERT_TRUE(t.load(GetParam())) << GetParam();
    std::string scene = t.e.scene_name();
    for (int i = 0; i < 180 && t.e.scene_name() == scene; ++i) t.frames(1);
    for (auto& line : t.error_lines)
        EXPECT_EQ(line.find("missing object"), std::string::npos) << GetParam() << ": " << line;
}

INSTANTIATE_TEST_SUITE_P(AllScenes, ShippedScene, ::testing::ValuesIn(shipped_scene_files()),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (auto& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(BuildOrder, StartsAtTheSplashWithUniqueNames) {
    sk::test::TestEngine t;
    const auto& build = t.e.build_order();
    ASSERT_FALSE(build.empty());
    EXPECT_EQ(build[0].name, "LoadingScreen");
    std::set<std::string> names;
    for (auto& s : build) EXPECT_TRUE(names.insert(s.name).second) << "twice: " << s.name;
}

// ---- the candy's choice scenes: what their controllers look up later than the first seconds --

namespace {

using sk::Component;

struct Needed {
    const char* name;
    Component kind;
};

struct CandyScene {
    const char* file;
    std::vector<Needed> objects;
    std::vector<const char*> tween_ids;
    int choice_buttons;  // buttons that change a look of the candy
};

const std::vector<Needed> kCandy = {{"sh", Component::Sprite},       {"sgreen", Component::Sprite},
                                    {"redcolor", Component::Sprite}, {"swhite", Component::Sprite},
                                    {"freez", Component::Sprite},    {"next", Component::Button},
                                    {"sn", Component::Particles}};

std::vector<Needed> with_candy(std::vector<Needed> more) {
    more.insert(more.end(), kCandy.begin(), kCandy.end());
    return more;
}

const CandyScene kCandyScenes[] = {
    {"candy_selection.json",
     with_candy({{"P", Component::ScrollView}, {"sp2", Component::Particles}}),
     {},
     18},
    {"candy_color.json",
     with_candy({{"g", Component::Button},
                 {"w", Component::Button},
                 {"m", Component::Button},
                 {"push1", Component::Button},
                 {"push2", Component::Button},
                 {"push3", Component::Button},
                 {"fg", Component::Sprite},
                 {"fg2", Component::Sprite},
                 {"fg3", Component::Sprite},
                 {"gp", Component::Particles},
                 {"wp", Component::Particles},
                 {"rp", Component::Particles},
                 {"sp2", Component::Particles},
                 {"cd", Component::Audio}}),
     {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
     0},
    {"candy_stick.json",
     with_candy({{"P", Component::ScrollView}, {"s", Component::Sprite}}),
     {},
     3},
};

// The object whose look a choice op changes: a choice naming a look that object lacks would
// quietly do nothing on the child's press.
const char* chosen_on(const std::string& op) {
    if (op == "shap_cg") return "sh";
    if (op == "Gcolor") return "sgreen";
    if (op == "redcolor") return "redcolor";
    if (op == "whitecolor") return "swhite";
    if (op == "freez") return "freez";
    if (op == "stick_cg") return "s";
    return nullptr;
}

}  // namespace

TEST(CandyChoiceScenes, HoldEveryObjectTweenAndLookTheirControllersUse) {
    for (const CandyScene& c : kCandyScenes) {
        SCOPED_TRACE(c.file);
        sk::test::TestEngine t;
        ASSERT_TRUE(t.load(c.file));
        for (const Needed& n : c.objects) {
            const sk::Obj o = t.obj(n.name);
            ASSERT_TRUE(o) << n.name;
            EXPECT_TRUE(o.has(n.kind)) << n.name;
        }
        for (const char* id : c.tween_ids) {
            int authored = 0;
            for (const sk::Tween& tw : t.e.tweens.all()) authored += tw.authored && tw.id == id;
            EXPECT_GT(authored, 0) << "tween id " << id;
        }
        int choices = 0;
        for (const sk::ObjectData* d : t.e.objects()) {
            if (!d->button) continue;
            for (const auto& b : d->button->on_click) {
                const char* target = chosen_on(b->op);
                if (!target) continue;
                ++choices;
                EXPECT_GE(t.obj(target).sprite().index_of(b->arg.s), 0)
                    << d->name << " -> " << b->arg.s;
            }
        }
        EXPECT_EQ(choices, c.choice_buttons);
    }
    // The names the later candy scenes test for must be among the looks offered.
    sk::test::TestEngine t;
    ASSERT_TRUE(t.load("candy_selection.json"));
    for (const char* shape : {"6-Heart", "7-Star", "8-Creamy Shape"})
        EXPECT_GE(t.obj("sh").sprite().index_of(shape), 0) << shape;
    ASSERT_TRUE(t.load("candy_stick.json"));
    EXPECT_GE(t.obj("s").sprite().index_of("3"), 0);
}
