/*
 * Writes debug and error lines to stderr as the two flags allow, then hands each line to the
 * registered listeners.
 */
#include "platform/log.hpp"

#include <cstdio>

namespace sk {

void Log::write(LogLevel level, std::string_view text) {
    if (!quiet && (verbose || level == LogLevel::Error)) {
        // The view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "%s %.*s\n",
                     level == LogLevel::Error ? "error:" : "debug:", static_cast<int>(text.size()),
                     text.data());
    }
    // A listener may add or remove listeners; walk a copy.
    auto copy = listeners_;
    for (auto& [id, l] : copy) l(level, text);
}

int Log::add_listener(Listener l) {
    listeners_.emplace_back(next_id_, std::move(l));
    return next_id_++;
}

void Log::remove_listener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
}

}  // namespace sk
