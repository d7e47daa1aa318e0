// Every shipped scene file loads, and plays its first seconds without looking up a name it
// lacks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

// Called by ValuesIn while the parameterised tests are being registered, before any test runs, so
// a missing scenes folder throws there instead of failing one test. build.json sits in the same
// folder but is the list of scenes, read by build_entries(), so it is left out.
std::vector<std::string> shipped_scene_files() {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(fs::path(SK_DATA_DIR) / "scenes"))
        if (entry.path().extension() == ".json" && entry.path().filename() != "build.json")
            out.push_back(entry.path().filename().string());
    // directory_iterator gives no promised order; sorting keeps the order of the tests the same on
    // every machine.
    std::sort(out.begin(), out.end());
    return out;
}

class ShippedScene : public ::testing::TestWithParam<std::string> {};

// Scenes whose treat comes from the scene before: that scene is loaded first and its treat kept,
// as its way out does.
struct Arrival {
    const char* scene;
    const char* from;
    const char* treat;
};
constexpr Arrival kArrivals[] = {{"cupeat.json", "cuptoping.json", "cup"}};

// The objects a scene's classes look up by name at some moment of the step, so each has to be
// there from the start (a hint that is destroyed later too). Names are separated by spaces.
struct Lookups {
    const char* scene;
    const char* names;
};
// Adjacent literals are joined into one string, so each line but the last must end in a space.
// Without it the end of one line and the start of the next would fuse, as in
// "milk_rectbutter_rect", and a name nobody has would be looked up.
constexpr Lookups kLookups[] = {
    {"watermelon_cup_cake.json",
     "P P1 bowl bowl_front bowl_bar baking_rect flour_rect food_rect egg_rect milk_rect "
     "butter_rect suger_rect baking_bar flour_bar egg_bar butter_bar food_bar suger_bar milk_bar "
     "bar bar2 blenderbar blender_btn blender1 blender_bar mixing1 egg0 finger spon spon1 "
     "baking_layer flour_layer egg_layer food_layer milk_layer suger_layer butter_layer "
     "butter_layer2 butter_layer3 baking_partical flour_partical food_partical spon_partical "
     "milk_partical sp sn cs fls dls mls t bls"},
};

}  // namespace

TEST_P(ShippedScene, LoadsAndFindsEveryNameItLooksUp) {
    sk::test::TestEngine t;
    sk::Services services(t.e, sk::load_settings(t.e.data_dir, &t.e.log));
    // This has to come before the load of the tested scene: the treat must exist and be marked to
    // survive before its own scene is replaced. For cupeat.json, cuptoping.json is loaded and its
    // "cup" kept. Scenes without a row here start directly.
    for (const Arrival& a : kArrivals)
        if (GetParam() == a.scene) {
            ASSERT_TRUE(t.load(a.from)) << a.from;
            t.obj(a.treat).survive();
        }
    ASSERT_TRUE(t.load(GetParam())) << GetParam();
    // Checked straight after the load and before a frame is run, so an object that only appears
    // later in play counts as missing. EXPECT lets one run report all the absent names.
    for (const Lookups& l : kLookups) {
        if (GetParam() != l.scene) continue;
        std::istringstream names(l.names);
        for (std::string name; names >> name;) EXPECT_TRUE(t.e.try_find(name)) << name;
    }
    // The starting name is kept so the loop can stop early once the scene moves on to another;
    // otherwise up to 180 frames are played.
    std::string scene = t.e.scene_name();
    for (int i = 0; i < 180 && t.e.scene_name() == scene; ++i) t.frames(1);
    // Only lines containing "missing object" fail the test; other logged errors are let through
    // here.
    for (auto& line : t.error_lines)
        EXPECT_EQ(line.find("missing object"), std::string::npos) << GetParam() << ": " << line;
}

INSTANTIATE_TEST_SUITE_P(AllScenes, ShippedScene, ::testing::ValuesIn(shipped_scene_files()),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so "candy_color.json" becomes "candy_color_json". Two files that
                             // differ only in punctuation would end up with the same name, which
                             // gtest rejects. The cast is needed because isalnum is undefined for
                             // negative char values.
                             std::string n = info.param;
                             for (auto& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

TEST(BuildOrder, StartsAtTheSplashWithUniqueNames) {
    sk::test::TestEngine t;
    const auto& build = t.e.build_order();
    // Must be an ASSERT: with an empty list, build[0] below would read past the end.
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

// The objects shared by all rows of kCandyScenes. It must stay defined above that table, because
// with_candy() copies from it while the table is being initialised, and initialisation within a
// file runs from top to bottom.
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
                 {"fg_hand", Component::Sprite},
                 {"fg2_hand", Component::Sprite},
                 {"fg3_hand", Component::Sprite},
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
    // Null means the op does not change a look; the test skips such an op and does not count it.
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
            // An ASSERT, since the component check needs a real object. It ends the whole test, so
            // the scenes after this one are not checked in that run.
            ASSERT_TRUE(o) << n.name;
            EXPECT_TRUE(o.has(n.kind)) << n.name;
        }
        for (const char* id : c.tween_ids) {
            int authored = 0;
            // Each match adds one. Tweens not flagged as authored are ignored even if their id
            // fits, and several may share an id, as only zero fails.
            for (const sk::Tween& tw : t.e.tweens.all()) authored += tw.authored && tw.id == id;
            EXPECT_GT(authored, 0) << "tween id " << id;
        }
        // Counts click actions, not buttons: a button with two look-changing ops adds two.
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
        // The exact count guards the loop above. If an op were renamed in a scene, chosen_on()
        // would return null and its look would go unchecked; the lower count exposes that. Adding
        // or removing a choice in a scene means updating its row in the table.
        EXPECT_EQ(choices, c.choice_buttons);
    }
    // The names the later candy scenes test for must be among the looks offered.
    sk::test::TestEngine t;
    // One engine serves both loads, so "sh" has to be checked before candy_stick.json replaces
    // this scene.
    ASSERT_TRUE(t.load("candy_selection.json"));
    for (const char* shape : {"6-Heart", "7-Star", "8-Creamy Shape"})
        EXPECT_GE(t.obj("sh").sprite().index_of(shape), 0) << shape;
    ASSERT_TRUE(t.load("candy_stick.json"));
    EXPECT_GE(t.obj("s").sprite().index_of("3"), 0);
}

namespace {

struct BuildEntry {
    std::string name, file;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of BuildEntry.
// Without it, failure messages would show the raw bytes of the struct.
void PrintTo(const BuildEntry& e, std::ostream* os) {
    *os << e.name << " (" << e.file << ")";
}

// Also runs during test registration. An unreadable build.json, or an entry lacking "name" or
// "file", throws from parse() or at() and stops the run before the first test.
std::vector<BuildEntry> build_entries() {
    std::ifstream in(fs::path(SK_DATA_DIR) / "scenes" / "build.json");
    const nlohmann::json build = nlohmann::json::parse(in);
    std::vector<BuildEntry> out;
    for (const auto& s : build.at("scenes"))
        out.push_back({s.at("name").get<std::string>(), s.at("file").get<std::string>()});
    return out;
}

class BuildEntryScene : public ::testing::TestWithParam<BuildEntry> {};

}  // namespace

// Loads by the build name, where ShippedScene loads by file name, so it covers the step from name
// to file. The file check comes first to tell a missing file from one that fails to load.
TEST_P(BuildEntryScene, HasItsSceneFileAndItLoadsUnderThatName) {
    const BuildEntry& entry = GetParam();
    ASSERT_TRUE(fs::exists(fs::path(SK_DATA_DIR) / "scenes" / entry.file)) << entry.file;
    sk::test::TestEngine t;
    sk::Services services(t.e, sk::load_settings(t.e.data_dir, &t.e.log));
    ASSERT_TRUE(t.load(entry.name)) << entry.name;
    EXPECT_EQ(t.e.scene_name(), entry.name);
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, BuildEntryScene, ::testing::ValuesIn(build_entries()),
                         [](const auto& info) {
                             // Entries must still differ after this replacement: "A B" and "A-B"
                             // would both become "A_B", and gtest refuses duplicates.
                             std::string n = info.param.name;
                             for (auto& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
