#pragma once
// What a whole play of each recipe shows, however it is played (the pointer's demo scripts or
// access mode's keys): the scenes in order, the numbers the router follows, and the landmark
// log lines each step writes in its own scene.

#include <string>
#include <vector>

namespace sk::test {

struct Landmark {
    const char* scene;
    const char* line;
    int times;  // 0: at least once
};

struct RecipePlay {
    const char* name;  // the scripts' name: scripts/demo/NAME.script, scripts/access/NAME.script
    std::vector<std::string> chain;
    std::vector<int> levels;
    std::vector<Landmark> landmarks;
};

inline const RecipePlay& slice_play() {
    static const RecipePlay p{
        "slice",
        {"LoadingScreen", "MainMenu", "LoadingScreen 1", "Scene1", "LoadingScreen 1",
         "watermelon_slice mixing", "LoadingScreen 1", "watermelon_slice", "LoadingScreen 1",
         "slice", "LoadingScreen 1", "LastScene"},
        {1, 4, 13, 14, 15},
        {{"watermelon_slice mixing", "rect find", 0},
         {"watermelon_slice mixing", "your animation end", 0},
         {"watermelon_slice", "rolling drage", 0},
         {"watermelon_slice", "cutter drage", 0},
         {"slice", "alpha complete", 0},
         {"LastScene", "Started Eating", 3}}};
    return p;
}

inline const RecipePlay& cupcake_play() {
    static const RecipePlay p{"cupcake",
                              {"LoadingScreen", "MainMenu", "LoadingScreen 1", "Scene1",
                               "LoadingScreen 1", "Watermelon Cup Cake", "LoadingScreen 1",
                               "cupcake1", "LoadingScreen 1", "cuptoping", "cupeat"},
                              {1, 2, 10, 11},
                              {{"cupcake1", "in rect l1", 1},
                               {"cupcake1", "dor1 sp", 1},
                               {"cuptoping", "L", 1},
                               {"cupeat", "Started Eating", 3}}};
    return p;
}

inline const RecipePlay& candy_play() {
    static const RecipePlay p{
        "candy",
        {"LoadingScreen", "MainMenu", "LoadingScreen 1", "Scene1", "LoadingScreen 1",
         "candy_selection", "LoadingScreen 1", "candy_color", "LoadingScreen 1", "candy_stick",
         "LoadingScreen 1", "candy_freezn", "LoadingScreen 1", "candypaint", "candyeat"},
        {1, 3, 5, 6, 7, 8},
        {{"candypaint", "alpha complete", 0}, {"candyeat", "Started Eating", 3}}};
    return p;
}

}  // namespace sk::test
