/*
 * Sets sprites from the names held in the game state and moves layers by zero-length tweens, so a
 * scene can show the chosen candy first and then shift the layers its shape needs elsewhere.
 */
#include "recipes/candy/candy_look.hpp"

#include <string>

#include "game_state/game_manager.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace game {

void show_chosen_candy(bool with_stick) {
    const GameManager& gm = GameManager::Instance();
    const auto show = [](const char* object, const std::string& sprite) {
        // The lookup sits behind the check: an object whose field is empty is not even searched
        // for.
        if (!sprite.empty()) sk::find(object).sprite().set(sprite);
    };
    show("sh", gm.candy);
    show("sgreen", gm.candygreen);
    show("redcolor", gm.candyred);
    show("swhite", gm.candywhite);
    show("freez", gm.candyfreez);
    if (with_stick) show("s", gm.stick);
}

void place_layers(std::initializer_list<LayerPlace> places) {
    for (const LayerPlace& p : places) sk::tw::move(sk::find(p.object), p.world, 0);
}

}  // namespace game
