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

std::vector<std::string> shipped_scene_files() {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(fs::path(SK_DATA_DIR) / "scenes"))
        if (entry.path().extension() == ".json" && entry.path().filename() != "build.json")
            out.push_back(entry.path().filename().string());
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
    for (const Arrival& a : kArrivals)
        if (GetParam() == a.scene) {
            ASSERT_TRUE(t.load(a.from)) << a.from;
            t.obj(a.treat).survive();
        }
    ASSERT_TRUE(t.load(GetParam())) << GetParam();
    for (const Lookups& l : kLookups) {
        if (GetParam() != l.scene) continue;
        std::istringstream names(l.names);
        for (std::string name; names >> name;) EXPECT_TRUE(t.e.try_find(name)) << name;
    }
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

namespace {

struct BuildEntry {
    std::string name, file;
};

void PrintTo(const BuildEntry& e, std::ostream* os) {
    *os << e.name << " (" << e.file << ")";
}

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

TEST_P(BuildEntryScene, HasItsSceneFileAndItLoadsUnderThatName) {
    static const std::set<std::string> kCandy = {"candy_selection", "candy_color", "candy_stick",
                                                 "candy_freezn",    "candypaint",  "candyeat"};
    const BuildEntry& entry = GetParam();
    if (kCandy.count(entry.name)) GTEST_SKIP() << "until the candy scenes land";
    ASSERT_TRUE(fs::exists(fs::path(SK_DATA_DIR) / "scenes" / entry.file)) << entry.file;
    sk::test::TestEngine t;
    sk::Services services(t.e, sk::load_settings(t.e.data_dir, &t.e.log));
    ASSERT_TRUE(t.load(entry.name)) << entry.name;
    EXPECT_EQ(t.e.scene_name(), entry.name);
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, BuildEntryScene, ::testing::ValuesIn(build_entries()),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
