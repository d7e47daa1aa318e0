#pragma once
// The game state: one plain object for the whole run that carries the next step's number and
// the choices the child made from one scene to the next.

#include <cstdint>
#include <string>

namespace game {

class GameManager {
public:
    /// The single instance, made on first use and kept to the end of the process.
    static GameManager& Instance();

    bool check = false;
    bool b_isRateCall = false;
    std::string bowl_color;
    std::string bowl_front;
    int32_t Spr = 0;
    std::string candy;
    std::string candygreen;
    std::string candyred;
    std::string candywhite;
    std::string candyfreez;
    std::string stick;
    std::string fr;
    std::string bk;
    int32_t level = 0;

    /// Tests start each case from a fresh state.
    static void reset_for_tests();

private:
    GameManager() = default;
    static GameManager* instance;
};

}  // namespace game
