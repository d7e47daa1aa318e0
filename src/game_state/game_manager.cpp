/*
 * Creates the shared game state on first use and resets it in place, keeping references valid.
 */
#include "game_state/game_manager.hpp"

namespace game {

GameManager* GameManager::instance = nullptr;

GameManager& GameManager::Instance() {
    if (!instance) instance = new GameManager();
    return *instance;
}

void GameManager::reset_for_tests() {
    Instance() = GameManager();
}

}  // namespace game
