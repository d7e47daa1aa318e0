#pragma once
// The program: its command line, and the start-up that builds the engine, its preferences, the
// platform services and the first scene, then hands over to the window or the headless runner.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sk::app {

struct Options {
    bool headless = false;
    bool fullscreen = false;
    bool verbose = false;     // debug lines on stderr too
    std::string script;       // headless: the script to play
    std::string trace;        // headless: where the trace goes ("" or "-": stdout)
    std::string prefs;        // the preferences file ("": the user's data folder)
    std::string settings;     // the settings file ("": DATA/config/settings.json)
    std::string scene;        // the first scene ("": build index 0)
    std::string screenshots;  // headless: folder for screenshots
    std::string data;         // the data folder ("": found, see data_dir)
    std::string locale;       // the grown-ups' language ("": the system's; headless: English)
    std::optional<uint32_t> seed;
    /// Where rasterised art is kept between launches: "" the user's cache folder in the window
    /// and none headless, "off" none.
    std::string cache;
    bool no_prefetch = false;       // the coming scene's art is not made ahead
    int width = 540, height = 960;  // headless: the screen's size in pixels
    bool sized = false;             // --size was given
};

enum class ParseStatus { Ok, Help, Error };

/// Parses the arguments after the program name. Flags take their value as the next argument
/// or after '=' (--seed=7).
ParseStatus parse_args(const std::vector<std::string>& args, Options& out, std::string& error);
std::string usage();

/// The data folder (scenes/, assets/, config/), first found of: --data, $SK_DATA_DIR, the
/// installed data beside the program (../share/sunny-kitchen from the folder of its real file,
/// when scenes/build.json is there), the source tree the program was built from.
std::string data_dir(const Options& o);
/// The same with the flag, the variable (null: unset) and the program's real path given.
std::string data_dir(const std::string& flag, const char* env,
                     const std::filesystem::path& program);
/// The real path of the running program (links resolved); empty when it cannot be read.
std::filesystem::path program_path();

/// Runs the program; returns the exit code (the game's quit code, else 0; 1 when start-up
/// fails, 2 for a bad command line).
int run(const Options& o);

/// Sets the SDL video and audio drivers to "dummy": call before anything touches SDL.
void use_dummy_drivers();

}  // namespace sk::app
