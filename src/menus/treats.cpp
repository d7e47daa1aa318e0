/*
 * Both helpers look the treat up by name on the spot and act only on a hit.
 */
#include "menus/treats.hpp"

#include "platform/engine.hpp"

namespace game {

void destroy_treat(std::string_view name) {
    if (sk::Obj o = sk::engine().try_find(name)) sk::destroy(o);
}

void keep_treat(std::string_view name) {
    if (sk::Obj o = sk::engine().try_find(name)) o.survive();
}

}  // namespace game
