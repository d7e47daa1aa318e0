/*
 * Reads the link settings and the package identifier from the platform services, or from built-in
 * defaults when there are none. Opening a link or asking a grown-up needs the services: without
 * them an error is logged and the callback never runs.
 */
#include "menus/links.hpp"

#include "platform/engine.hpp"
#include "platform/services/services.hpp"

namespace game {

const sk::LinkSettings& link_settings() {
    // Static because callers get a reference that must outlive this call.
    static const sk::LinkSettings defaults;
    sk::Services* s = sk::engine().services;
    return s ? s->settings.links : defaults;
}

const std::string& package_identifier() {
    static const std::string defaults = sk::Settings{}.package_identifier;
    sk::Services* s = sk::engine().services;
    return s ? s->links.package_identifier() : defaults;
}

void open_link(const std::string& url, std::function<void()> opened) {
    sk::Services* s = sk::engine().services;
    if (!s) {
        sk::log_error("no platform services to open " + url);
        return;
    }
    s->links.open(url, [opened = std::move(opened)](bool done) {
        if (done && opened) opened();
    });
}

void after_grown_up(const std::string& purpose, std::function<void()> then) {
    sk::Services* s = sk::engine().services;
    if (!s) {
        sk::log_error("no parental gate to " + purpose);
        return;
    }
    s->gate.open(
        [then = std::move(then)](bool passed) {
            if (passed && then) then();
        },
        purpose);
}

}  // namespace game
