#pragma once
// Reading the game's own files without trusting them: a name from a data file stays inside its
// folder, a file is read only when it is a regular file of bounded size (never blocking on a
// FIFO or a device), JSON is parsed with a depth limit and never throws, and an error line
// quotes at most a short excerpt of a value.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace sk {

/// Deeper nesting than this is refused while parsing (a shipped scene nests about 12 deep).
constexpr int kJsonMaxDepth = 64;
/// The longest excerpt of a value an error line quotes.
constexpr size_t kExcerptMax = 200;

/// Resolves NAME, a relative name from a data file, below DIR (e.g. the art folder). Returns ""
/// and sets why when the name is empty, absolute or has a ".." step, the ways a name written in
/// a file can lead out of DIR. Links inside the data folder belong to whoever assembled it (the
/// tests build data folders of links) and are followed.
std::string file_inside(const std::string& dir, const std::string& name, std::string& why);

enum class FileRead { Ok, Missing, NotRegular, TooLarge, Failed };

/// Reads the whole file at PATH when it is a regular file of at most MAX_BYTES. Opens it without
/// blocking (a FIFO reads as NotRegular at once). why names the reason of anything but Ok.
FileRead read_regular_file(const std::string& path, size_t max_bytes, std::string& out,
                           std::string& why);

/// Parses TEXT into OUT. Returns false with why ("not valid JSON: ..." or "nested deeper than
/// 64 levels") on any fault; never throws. COMMENTS allows // and /* */ comments.
bool parse_json(std::string_view text, nlohmann::json& out, std::string& why,
                bool comments = false);

/// A value as JSON text, cut to about MAX characters ("..." marks the cut). Safe on any value
/// parse_json gives.
std::string json_excerpt(const nlohmann::json& j, size_t max = kExcerptMax);

/// A text cut to about MAX characters, for quoting names and keys in error lines.
std::string text_excerpt(std::string_view s, size_t max = kExcerptMax);

}  // namespace sk
