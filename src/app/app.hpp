#pragma once
// The program: its command line, and the start-up that builds the engine, its preferences, the
// platform services and the first scene, then hands over to the window or the headless runner.

#include <cstdint>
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
    std::string data;         // the data folder ("": $SK_DATA_DIR, else the source tree)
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

/// The data folder the options name.
std::string data_dir(const Options& o);

/// Runs the program; returns the exit code (the game's quit code, else 0; 1 when start-up
/// fails, 2 for a bad command line).
int run(const Options& o);

/// Sets the SDL video and audio drivers to "dummy": call before anything touches SDL.
void use_dummy_drivers();

}  // namespace sk::app
