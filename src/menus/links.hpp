#pragma once
// The web and store addresses the menus open, and the one way to open them (through the
// grown-ups' gate of the platform).

#include <functional>
#include <string>

#include "platform/services/settings.hpp"

namespace game {

/// The link settings of this build.
const sk::LinkSettings& link_settings();
/// The running app's package identifier.
const std::string& package_identifier();
/// Hands the address to the platform, which asks a grown-up first. opened (if given) runs once
/// the address was handed on.
void open_link(const std::string& url, std::function<void()> opened = {});
/// Runs then once a grown-up has passed the parental gate for purpose (the gate's own texts,
/// "change the ad settings"); nothing happens after a wrong answer.
void after_grown_up(const std::string& purpose, std::function<void()> then);

}  // namespace game
