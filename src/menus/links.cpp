#include "menus/links.hpp"

#include "platform/engine.hpp"
#include "platform/services/services.hpp"

namespace game {

const sk::LinkSettings& link_settings() {
    static const sk::LinkSettings defaults;
    sk::Services* s = sk::engine().services;
    return s ? s->settings.links : defaults;
}

const std::string& package_identifier() {
    static const std::string defaults = sk::Settings{}.package_identifier;
    sk::Services* s = sk::engine().services;
    return s ? s->links.package_identifier() : defaults;
}

void open_link(const std::string& url) {
    if (sk::Services* s = sk::engine().services)
        s->links.open(url);
    else
        sk::log_error("no platform services to open " + url);
}

}  // namespace game
