// Drawing costs at phone size (1080×1920) with the software renderer, the one headless runs and
// screenshots use: one frame of a whole scene with its art already made, making every piece of
// a scene's art when the scene starts, and the memory held after visiting every scene. Beside
// them, as ratios taken in one loop: each shipped scene's frame against one opaque full-screen
// copy, and an end scene's frame with its confetti against the same frame without them.

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/backend_sdl/renderer.hpp"
#include "platform/engine.hpp"
#include "platform/services/services.hpp"

using namespace sk;

namespace {

constexpr int kW = 1080, kH = 1920;

/// An engine with the shipped settings and services, a scene loaded and played for a while.
struct Stage {
    Engine e;
    std::unique_ptr<Services> services;

    Stage(const std::string& scene, double seconds) {
        e.log.quiet = true;
        e.make_current();
        e.load_build_order();
        services = std::make_unique<Services>(e, load_settings(e.data_dir, nullptr));
        e.camera.screen_w = kW;
        e.camera.screen_h = kH;
        ok = e.load_scene_now(scene);
        for (int i = 0; i < int(seconds * 60); ++i) e.frame(1.0 / 60);
    }
    ~Stage() {
        e.services = nullptr;
        services.reset();
    }
    bool ok = false;
    /// Whether the scene loaded; if not, the benchmark is skipped with a line naming it.
    bool ready(benchmark::State& st, const std::string& scene) {
        if (!ok) st.SkipWithError(("cannot load " + scene).c_str());
        return ok;
    }
};

void frame_of(benchmark::State& st, const std::string& scene) {
    Stage s(scene, 5.0);
    if (!s.ready(st, scene)) return;
    Offscreen off(kW, kH, s.e.data_dir);
    off.render(s.e);  // the art is made once, as at scene start
    for (auto _ : st) off.render(s.e);
    const RenderStats& r = off.renderer().stats();
    st.SetLabel(scene + ": " + std::to_string(r.sprites) + " sprites, " + std::to_string(r.texts) +
                " texts, " + std::to_string(r.particles) + " particles");
}

/// A frame of play and its drawing, as the window draws it (range(0) 1: unchanged frames
/// skipped, still items from a layer, only what changed drawn again) or afresh (0); the
/// engine's own frame is in both.
void played_frame(benchmark::State& st, const std::string& scene) {
    Stage s(scene, 2.0);
    if (!s.ready(st, scene)) return;
    Offscreen off(kW, kH, s.e.data_dir);
    off.renderer().skip_unchanged_frames(st.range(0) != 0);
    off.renderer().compose_still_layers(st.range(0) != 0);
    off.renderer().redraw_changed_only(st.range(0) != 0);
    off.render(s.e);
    int64_t layered = 0, skipped = 0;
    for (auto _ : st) {
        s.e.frame(1.0 / 60);
        off.render(s.e);
        layered += off.renderer().stats().from_layer;
        skipped += off.renderer().stats().skipped;
    }
    const RenderStats& r = off.renderer().stats();
    st.counters["items_from_layer"] = double(layered) / double(st.iterations());
    st.counters["skipped"] = double(skipped) / double(st.iterations());
    st.SetLabel(scene + ": " + std::to_string(r.sprites) + " sprites");
}

/// Milliseconds fn takes.
template <class F>
double ms_of(F&& fn) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

/// One opaque picture of the whole target copied by SDL's software renderer onto a surface of
/// the frame's size and format: the least a frame can cost.
struct FullScreenCopy {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    SDL_Texture* tex = nullptr;

    FullScreenCopy() {
        if (!sdl) return;
        tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
        if (!tex) return;
        std::vector<Uint32> pixels(size_t(kW) * kH, 0xfff0d8a8u);
        SDL_UpdateTexture(tex, nullptr, pixels.data(), kW * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    }
    ~FullScreenCopy() {
        if (tex) SDL_DestroyTexture(tex);
        if (sdl) SDL_DestroyRenderer(sdl);
        if (surface) SDL_FreeSurface(surface);
    }
    bool ok() const { return tex != nullptr; }
    void draw() { SDL_RenderCopy(sdl, tex, nullptr, nullptr); }
};

/// A scene's 1080x1920 frame as the window draws it while the scene plays (unchanged frames
/// skipped, still items from a layer, only what changed drawn again) against one opaque
/// full-screen copy, the two taken in turn in the same loop so that a busy machine weighs on
/// both alike; the goal is a ratio of at most 2. The ratio is taken over the frames that drew
/// something (`skipped`: the share that did not). Beside it the same frames drawn whole, as
/// every frame was drawn before (`whole_ratio`). A scene the router leaves for another has
/// the next one's art made outside the timing, as the window makes it at a scene's start.
/// The scene is played `seconds` before the timing starts.
void frame_vs_copy(benchmark::State& st, const std::string& scene, double seconds) {
    Stage s(scene, seconds);
    if (!s.ready(st, scene)) return;
    Offscreen window(kW, kH, s.e.data_dir), whole(kW, kH, s.e.data_dir);
    window.renderer().skip_unchanged_frames(true);
    window.renderer().compose_still_layers(true);
    window.renderer().redraw_changed_only(true);
    FullScreenCopy copy;
    if (!copy.ok()) {
        st.SkipWithError("no software renderer");
        return;
    }
    int gen = -1;
    auto prepare = [&] {
        if (s.e.scene_generation() == gen) return;
        gen = s.e.scene_generation();
        Camera cam = s.e.camera;
        window.renderer().prepare(s.e, cam);
        whole.renderer().prepare(s.e, cam);
    };
    prepare();
    window.render(s.e);
    whole.render(s.e);
    copy.draw();
    double frame = 0, full = 0, drawn_whole = 0;
    int64_t skipped = 0, pixels = 0;
    for (auto _ : st) {
        st.PauseTiming();
        s.e.frame(1.0 / 60);
        prepare();
        st.ResumeTiming();
        const double f = ms_of([&] { window.render(s.e); });
        const double c = ms_of([&] { copy.draw(); });
        const double w = ms_of([&] { whole.render(s.e); });
        const RenderStats& r = window.renderer().stats();
        if (r.skipped) {
            ++skipped;
            continue;
        }
        pixels += r.redrawn_pixels;
        frame += f;
        full += c;
        drawn_whole += w;
    }
    const double n = double(st.iterations()), drawn = n - double(skipped);
    st.counters["frame_ms"] = drawn > 0 ? frame / drawn : 0;
    st.counters["copy_ms"] = drawn > 0 ? full / drawn : 0;
    st.counters["ratio"] = full > 0 ? frame / full : 0;
    st.counters["whole_ratio"] = full > 0 ? drawn_whole / full : 0;
    st.counters["skipped"] = double(skipped) / n;
    st.counters["redrawn"] = drawn > 0 ? double(pixels) / drawn / (double(kW) * kH) : 0;
    if (s.e.scene_name() != scene) st.SetLabel("played on into " + s.e.scene_name());
}

/// An end scene's frame while its confetti fly against the same frame with them hidden, taken
/// in turn in one loop: what the particles add.
void particles_of(benchmark::State& st, const std::string& scene) {
    Stage s(scene, 0.5);
    if (!s.ready(st, scene)) return;
    Offscreen off(kW, kH, s.e.data_dir);
    std::vector<std::pair<Particles*, std::vector<Particle>>> flying;
    for (ObjectData* d : s.e.objects())
        if (d->particles && !d->particles->live.empty())
            flying.emplace_back(&*d->particles, d->particles->live);
    auto hide = [&](bool hidden) {
        for (auto& [ps, live] : flying) {
            if (hidden)
                ps->live.clear();
            else
                ps->live = live;
        }
    };
    off.render(s.e);
    double with = 0, without = 0;
    int drawn = 0;
    for (auto _ : st) {
        hide(false);
        with += ms_of([&] { off.render(s.e); });
        drawn = off.renderer().stats().particles;
        hide(true);
        without += ms_of([&] { off.render(s.e); });
    }
    hide(false);
    const double n = double(st.iterations());
    st.counters["with_ms"] = with / n;
    st.counters["without_ms"] = without / n;
    st.counters["ratio"] = with / without;
    st.SetLabel(scene + ": " + std::to_string(drawn) + " particles");
}

void rasterise_scene(benchmark::State& st, const std::string& scene) {
    Stage s(scene, 0);
    if (!s.ready(st, scene)) return;
    Offscreen off(kW, kH, s.e.data_dir);
    Camera cam = s.e.camera;
    int made = 0;
    for (auto _ : st) {
        off.renderer().clear_cache();
        made = off.renderer().prepare(s.e, cam);
    }
    st.SetLabel(scene + ": " + std::to_string(made) + " textures");
}

/// The resident memory of this process, in MB.
double rss_mb() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

struct MemoryRun {
    double menu = 0, most = 0, art = 0;
    char worst[64] = {};
};

/// Every scene of the build order entered in turn as the window enters it (its art made, a
/// few frames drawn); the resident memory after each against the one in the main menu.
MemoryRun visit_every_scene(size_t budget, int w, int h) {
    MemoryRun r;
    Stage s("MainMenu", 0);
    if (!s.ok) return r;
    s.e.camera.screen_w = w;
    s.e.camera.screen_h = h;
    Offscreen off(w, h, s.e.data_dir);
    off.renderer().set_cache_budget(budget);
    auto enter = [&] {
        off.renderer().prepare(s.e, s.e.camera);
        for (int i = 0; i < 5; ++i) {
            s.e.frame(1.0 / 60);
            off.render(s.e);
        }
    };
    enter();
    r.menu = r.most = rss_mb();
    std::string worst = "MainMenu";
    for (const auto& scene : s.e.build_order()) {
        if (!s.e.load_scene_now(scene.name)) continue;
        enter();
        if (rss_mb() > r.most) r.most = rss_mb(), worst = scene.name;
        if (std::getenv("SK_MEM_DEBUG")) {
            const RenderStats& rs = off.renderer().stats();
            std::fprintf(stderr, "%-28s rss %6.1f MB  art %6.1f MB  in use %6.1f MB\n",
                         scene.name.c_str(), rss_mb(), double(rs.cached_bytes) / (1 << 20),
                         double(rs.in_use_bytes) / (1 << 20));
        }
    }
    r.art = double(off.renderer().stats().cached_bytes) / (1 << 20);
    worst.copy(r.worst, sizeof r.worst - 1);
    return r;
}

/// range(0): the art budget in MB (0: none); range(1): the width (9:16). Each run is a process of
/// its own, so that one run's memory does not count in the next.
void memory_over_scenes(benchmark::State& st) {
    for (auto _ : st) {
        int fds[2];
        if (pipe(fds) != 0) {
            st.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const int w = int(st.range(1));
            MemoryRun r = visit_every_scene(st.range(0) ? size_t(st.range(0)) << 20 : SIZE_MAX, w,
                                            w * 16 / 9);
            ssize_t n = write(fds[1], &r, sizeof r);
            _exit(n == ssize_t(sizeof r) ? 0 : 1);
        }
        close(fds[1]);
        MemoryRun r;
        const bool got = child > 0 && read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
        close(fds[0]);
        if (child > 0) waitpid(child, nullptr, 0);
        if (!got || r.menu <= 0) {
            st.SkipWithError("the run did not finish");
            return;
        }
        st.counters["menu_MB"] = r.menu;
        st.counters["most_MB"] = r.most;
        st.counters["ratio"] = r.most / r.menu;
        st.counters["art_MB"] = r.art;
        st.SetLabel(std::string("most after ") + r.worst);
    }
}

}  // namespace

// Resident memory over every scene at the headless size and at phone size: with no budget, the
// shipped one (24 MB) and 1 MB (only the scene's own art is kept), side by side in one run.
// SK_MEM_DEBUG=1 prints the memory after each scene.
BENCHMARK(memory_over_scenes)
    ->Args({0, 540})
    ->Args({24, 540})
    ->Args({1, 540})
    ->Args({0, 1080})
    ->Args({24, 1080})
    ->Args({1, 1080})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A frame of each full scene; the goal is at most 4 ms.
BENCHMARK_CAPTURE(frame_of, MainMenu, std::string("MainMenu"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of, Scene1, std::string("Scene1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of, showcase, std::string("showcase"))->Unit(benchmark::kMillisecond);

// A frame of play drawn afresh (0) and as the window draws it (1), side by side.
BENCHMARK_CAPTURE(played_frame, MainMenu, std::string("MainMenu"))
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(played_frame, Scene1, std::string("Scene1"))
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(played_frame, candyeat, std::string("candyeat"))
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Every SVG of a scene made at the size in use; the goal is a scene start of at most 150 ms.
BENCHMARK_CAPTURE(rasterise_scene, MainMenu, std::string("MainMenu"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rasterise_scene, Scene1, std::string("Scene1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rasterise_scene, showcase, std::string("showcase"))
    ->Unit(benchmark::kMillisecond);

// The end scenes' frame with their confetti flying and hidden, side by side.
BENCHMARK_CAPTURE(particles_of, LastScene, std::string("LastScene"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(particles_of, cupeat, std::string("cupeat"))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Every shipped scene's frame against the full-screen copy of the same run.
    {
        Engine e;
        e.log.quiet = true;
        e.load_build_order();
        for (const auto& scene : e.build_order())
            benchmark::RegisterBenchmark(("frame_vs_copy/" + scene.name).c_str(), frame_vs_copy,
                                         scene.name, 5.0)
                ->Unit(benchmark::kMillisecond);
        // The end scenes while their confetti fly.
        for (const char* scene : {"LastScene", "cupeat"})
            benchmark::RegisterBenchmark(
                (std::string("frame_vs_copy/") + scene + " with confetti").c_str(), frame_vs_copy,
                std::string(scene), 0.5)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
