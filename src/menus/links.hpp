#pragma once
// The web and store addresses the menus open, and the one way to open them (through the
// grown-ups' gate of the platform).

#include <string>

#include "platform/services/settings.hpp"

namespace game {

/// The link settings of this build.
const sk::LinkSettings& link_settings();
/// The running app's package identifier.
const std::string& package_identifier();
/// Hands the address to the platform, which asks a grown-up first.
void open_link(const std::string& url);

}  // namespace game
