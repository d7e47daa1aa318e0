#pragma once
// "watermelon_slice mixing": the bowl is chosen, the bars reveal the packs, the packs are
// poured, the blender mixes, and the step ends for the dough table.

#include <initializer_list>
#include <string>

#include "platform/behaviour.hpp"

namespace game {

class SceneFour : public sk::Behaviour {
public:
    std::string s;    // the chosen bowl look
    std::string bow;  // the chosen look of the bowl's front
    std::string bl;   // the chosen blender look

    void start() override;
    void update() override;

    void bowl_bar(const std::string& bol);
    void bowl_cg(const std::string& bo);
    void blender_btn();
    void blender_cg(const std::string& b);
    void drage_blen();
    void eg();
    void flour_drage();
    void food_drage();
    void egg_drage();
    void suger_drage();
    void salt_drage();
    void butter_drage();
    void next();

    sk::Routine bowlinout();
    sk::Routine blender_wait();
    sk::Routine wait();

private:
    void arm(const char* hint, std::initializer_list<const char*> packs);

    bool bowl_chosen_ = false;  // one bowl a recipe: a second tap on the bar while it goes away
                                // changes nothing
};

}  // namespace game
