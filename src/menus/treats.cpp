#include "menus/treats.hpp"

#include "platform/engine.hpp"

namespace game {

void destroy_treat(std::string_view name) {
    if (sk::Obj o = sk::engine().try_find(name)) sk::destroy(o);
}

}  // namespace game
