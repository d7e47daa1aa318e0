#include "app/app.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#include "app/runner.hpp"
#include "app/script.hpp"
#include "app/trace.hpp"
#include "platform/engine.hpp"

#if __has_include("platform/services/services.hpp")
#include "platform/services/services.hpp"
#define SK_APP_HAS_SERVICES 1
#endif
#if __has_include("platform/backend_sdl/window.hpp")
#include "platform/backend_sdl/art_disk_cache.hpp"
#include "platform/backend_sdl/art_prefetch.hpp"
#include "platform/backend_sdl/window.hpp"
#define SK_APP_HAS_WINDOW 1
#endif
#if __has_include("platform/backend_sdl/audio.hpp")
#include "platform/backend_sdl/audio.hpp"
#define SK_APP_HAS_AUDIO 1
#endif

namespace sk::app {

std::string usage() {
    return "usage: sunny-kitchen [--fullscreen] [--scene NAME] [--prefs FILE] [--settings FILE]\n"
           "                     [--seed N] [--data DIR] [--locale TAG] [--cache DIR|off]\n"
           "                     [--no-prefetch] [--verbose]\n"
           "       sunny-kitchen --headless --script FILE [--trace FILE] [--screenshots DIR]\n"
           "                     [--scene NAME] [--prefs FILE] [--settings FILE] [--seed N]\n"
           "                     [--data DIR] [--size WxH] [--locale TAG] [--cache DIR]\n"
           "                     [--no-prefetch] [--verbose]\n";
}

ParseStatus parse_args(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::string value;
        bool has_value = false;
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
            has_value = true;
        }
        auto take = [&](std::string& dest) {
            if (!has_value) {
                if (i + 1 >= args.size()) {
                    error = flag + " needs a value";
                    return false;
                }
                value = args[++i];
            }
            dest = value;
            return true;
        };
        auto no_value = [&](bool& dest) {
            if (has_value) {
                error = flag + " takes no value";
                return false;
            }
            dest = true;
            return true;
        };
        bool ok = true;
        if (flag == "--help" || flag == "-h") return ParseStatus::Help;
        if (flag == "--headless") {
            ok = no_value(out.headless);
        } else if (flag == "--fullscreen") {
            ok = no_value(out.fullscreen);
        } else if (flag == "--verbose") {
            ok = no_value(out.verbose);
        } else if (flag == "--no-prefetch") {
            ok = no_value(out.no_prefetch);
        } else if (flag == "--cache") {
            ok = take(out.cache);
            if (ok && out.cache.empty()) {
                error = "--cache needs a folder, or off";
                ok = false;
            }
        } else if (flag == "--script") {
            ok = take(out.script);
        } else if (flag == "--trace") {
            ok = take(out.trace);
        } else if (flag == "--prefs") {
            ok = take(out.prefs);
        } else if (flag == "--settings") {
            ok = take(out.settings);
        } else if (flag == "--scene") {
            ok = take(out.scene);
        } else if (flag == "--screenshots") {
            ok = take(out.screenshots);
        } else if (flag == "--data") {
            ok = take(out.data);
        } else if (flag == "--locale") {
            ok = take(out.locale);
            if (ok && normal_locale(out.locale).empty()) {
                error =
                    "--locale needs a language tag such as de or pt-BR, not \"" + out.locale + "\"";
                ok = false;
            }
        } else if (flag == "--size") {
            std::string text;
            ok = take(text);
            if (ok) {
                int w = 0, h = 0;
                const char* end = text.data() + text.size();
                auto [px, ex] = std::from_chars(text.data(), end, w);
                bool good = ex == std::errc() && px != end && (*px == 'x' || *px == 'X');
                if (good) {
                    auto [py, ey] = std::from_chars(px + 1, end, h);
                    good = ey == std::errc() && py == end;
                }
                if (!good || w < 64 || h < 64 || w > 8192 || h > 8192) {
                    error = "--size needs WIDTHxHEIGHT in pixels, 64 to 8192 each, not \"" + text +
                            "\"";
                    ok = false;
                } else {
                    out.width = w;
                    out.height = h;
                    out.sized = true;
                }
            }
        } else if (flag == "--seed") {
            std::string text;
            ok = take(text);
            uint32_t seed = 0;
            if (ok) {
                auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), seed);
                if (ec != std::errc() || p != text.data() + text.size() || text.empty()) {
                    error =
                        "--seed needs a whole number from 0 to 4294967295, not \"" + text + "\"";
                    ok = false;
                } else {
                    out.seed = seed;
                }
            }
        } else {
            error = "unknown argument \"" + args[i] + "\"";
            ok = false;
        }
        if (!ok) return ParseStatus::Error;
    }
    if (out.headless && out.script.empty()) {
        error = "--headless needs --script FILE";
        return ParseStatus::Error;
    }
    if (!out.headless) {
        for (auto [flag, set] :
             {std::pair{"--script", !out.script.empty()}, std::pair{"--trace", !out.trace.empty()},
              std::pair{"--screenshots", !out.screenshots.empty()},
              std::pair{"--size", out.sized}}) {
            if (set) {
                error = std::string(flag) + " needs --headless";
                return ParseStatus::Error;
            }
        }
    }
    return ParseStatus::Ok;
}

std::string data_dir(const std::string& flag, const char* env,
                     const std::filesystem::path& program) {
    if (!flag.empty()) return flag;
    if (env && *env) return env;
    // An installed program keeps its data in the prefix it was installed into, wherever that
    // prefix was copied to; a build run from its build folder has none there.
    if (!program.empty()) {
        std::filesystem::path installed = program.parent_path() / SK_INSTALLED_DATA;
        std::error_code ec;
        if (std::filesystem::is_regular_file(installed / "scenes/build.json", ec))
            return installed.lexically_normal().string();
    }
    return SK_DATA_DIR;
}

std::string data_dir(const Options& o) {
    return data_dir(o.data, std::getenv("SK_DATA_DIR"), program_path());
}

std::filesystem::path program_path() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

void use_dummy_drivers() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

namespace {

/// Loads the scene the options name, else the first of the build order.
bool load_first_scene(Engine& e, const Options& o) {
    if (!o.scene.empty()) return e.load_scene_now(o.scene);
    if (e.build_order().empty()) {
        e.log.error("scenes/build.json names no scene to start with");
        return false;
    }
    return e.load_scene_now(e.build_order().front().name);
}

}  // namespace

int run(const Options& o) {
    if (o.headless) use_dummy_drivers();
#ifdef SK_APP_HAS_WINDOW
    // Without a display the window would open nowhere and run unseen: say so before anything
    // (the sound, the probing of displays) writes lines of its own.
    if (!o.headless)
        if (std::string why = no_display_here(); !why.empty()) {
            std::fprintf(stderr, "sunny-kitchen: %s\n", why.c_str());
            return 1;
        }
#endif
#ifdef SK_APP_HAS_WINDOW
    // Headless runs keep no art on disk unless told where: they must not touch the user's
    // cache folder.
    if (o.cache == "off")
        set_art_cache_dir("");
    else if (!o.cache.empty())
        set_art_cache_dir(o.cache);
    else
        set_art_cache_dir(o.headless ? std::string() : default_art_cache_dir());
    set_art_prefetch(!o.no_prefetch);
    // Headless frames are drawn only for screenshots: art made ahead on threads would wait as
    // pixels beside the art held until the scene comes. It is made a little at each picture
    // taken, and the rest when the scene comes, as without threads.
    set_prefetch_inline(o.headless);
#endif
    // On the heap: in the browser the frames go on after this call has returned, and they still
    // need the engine.
    std::unique_ptr<Engine> engine_owner;
    auto make_engine = [&] {
        engine_owner = std::make_unique<Engine>(data_dir(o));
        engine_owner->make_current();
        engine_owner->log.verbose = o.verbose;
    };
    TraceFile trace;
    std::unique_ptr<Runner> runner;
#ifdef __EMSCRIPTEN__
    TraceHooks* page_trace = nullptr;
#endif
    // The grown-ups' words: the language asked for, else (in a window) the system's; a headless
    // run draws English unless told, so a script gives the same pictures on every machine.
    std::vector<std::string> wanted;
    if (!o.locale.empty()) wanted.push_back(o.locale);
#ifdef SK_APP_HAS_WINDOW
    else if (!o.headless)
        wanted = preferred_locales();
#endif
#ifdef SK_APP_HAS_SERVICES
    std::unique_ptr<Services> services;
#endif
    [[maybe_unused]] SdlAudio* audio = nullptr;

    // Everything the first frame needs but the window: the preferences, the words, the services,
    // the sound and the first scene. Nothing here touches SDL.
    auto get_ready = [&]() -> bool {
        Engine& engine = *engine_owner;
        engine.prefs =
            std::make_unique<Prefs>(o.prefs.empty() ? Prefs::default_path() : o.prefs, &engine.log);
        if (runner) runner->watch_prefs();
        engine.log.debug("data folder " + engine.data_dir);
#ifdef __EMSCRIPTEN__
        page_trace->watch_prefs();
#endif
        if (o.seed) {
            engine.rng.seed(*o.seed);
            engine.particle_rng = *o.seed;
        }
        engine.load_build_order();
        {
            const std::string tag = choose_locale(wanted, shipped_locales(engine.data_dir));
            engine.words.load(engine.data_dir, tag, &engine.log);
            std::string asked;
            for (const std::string& w : wanted) asked += (asked.empty() ? "" : ", ") + w;
            engine.log.debug(
                "locale " + engine.words.tag() +
                (asked.empty() ? std::string(" (none asked)") : " (asked: " + asked + ")"));
        }
        if (o.headless) {
            engine.camera.screen_w = o.width;
            engine.camera.screen_h = o.height;
        }

#ifdef SK_APP_HAS_SERVICES
        Settings settings = o.settings.empty()
                                ? load_settings(engine.data_dir, &engine.log)
                                : load_settings_file(o.settings, o.settings, &engine.log);
        services = std::make_unique<Services>(engine, std::move(settings));
        // The gate asks a new question at every launch; a seed makes a run repeat its questions.
        if (o.seed) {
            services->gate.seed(*o.seed);
        }
        // Headless runs only trace the addresses; a window hands them to the desktop.
#ifdef SK_APP_HAS_WINDOW
        if (!o.headless)
            services->links.opener = [&engine](const std::string& url) { open_url(engine, url); };
#endif
#endif

#ifdef SK_APP_HAS_AUDIO
        // The window opens the sound device once its first picture is shown: opening it can
        // take longer than drawing that picture. What the first scene plays meanwhile starts
        // then.
        if (!o.headless) {
            SdlAudio::Options ao;
            ao.open_later = true;
            auto a = std::make_unique<SdlAudio>(engine, ao);
            audio = a.get();
            engine.audio_backend = std::move(a);
        }
#endif
        return load_first_scene(engine, o);
    };

    bool ready = false;
#if defined(SK_APP_HAS_WINDOW) && !defined(__EMSCRIPTEN__)
    // A window's video starts on this thread while the engine is made and the game gets ready
    // on another.
    std::optional<EarlyVideo> video;
    if (!o.headless) {
        std::exception_ptr failed;
        std::thread getting_ready([&] {
            try {
                make_engine();
                ready = get_ready();
            } catch (...) {
                failed = std::current_exception();
            }
        });
        video.emplace();
        getting_ready.join();
        if (failed) std::rethrow_exception(failed);
    } else
#endif
    {
        make_engine();
        // The trace is hooked before anything can log, so start-up errors (a damaged
        // preferences file, a bad settings file, a scene that does not load) are in it too.
        if (o.headless) {
            std::string error;
            if (!trace.open(o.trace, error)) {
                std::fprintf(stderr, "sunny-kitchen: %s\n", error.c_str());
                return 2;
            }
            RunnerOptions ro;
            ro.screenshots_dir = o.screenshots;
            runner = std::make_unique<Runner>(
                *engine_owner, [&trace](const std::string& line) { trace.write_line(line); }, ro);
        }
#ifdef __EMSCRIPTEN__
        // The page traces the game as the headless runner does, into the browser's console
        // (what the program writes to its standard output), for whoever drives the page.
        page_trace = new TraceHooks(*engine_owner, [](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        });
#endif
        ready = get_ready();
    }
    Engine& engine = *engine_owner;

    int code = 1;
    if (ready) {
        if (runner) {
            code = runner->run(load_script(o.script));
        } else {
#ifdef SK_APP_HAS_WINDOW
            WindowOptions wo;
            wo.fullscreen = o.fullscreen;
#ifdef SK_APP_HAS_SERVICES
            wo.font_file = services->settings.font;
            wo.art_budget = size_t(services->settings.art_cache_mb) << 20;
            wo.width = services->settings.window.width;
            wo.height = services->settings.window.height;
#endif
#ifdef SK_APP_HAS_AUDIO
            if (audio) wo.after_first_picture = [audio] { audio->open_device(); };
#endif
            code = run_window(engine, wo);
#ifdef __EMSCRIPTEN__
            if (code == kFramesGoOn) {
                // The page goes on drawing frames after this returns: what they use stays.
                (void)engine_owner.release();
#ifdef SK_APP_HAS_SERVICES
                (void)services.release();
#endif
                return 0;
            }
#endif
#else
            engine.log.error("this build has no window: run it with --headless --script FILE");
#endif
        }
    }

#ifdef __EMSCRIPTEN__
    delete page_trace;  // the page's frames did not start
#endif
    // The services go before the engine: nothing may reach them through it afterwards.
#ifdef SK_APP_HAS_SERVICES
    engine.services = nullptr;
    services.reset();
#endif
    runner.reset();
    return code;
}

}  // namespace sk::app
