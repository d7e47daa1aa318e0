// Drawing costs at phone size (1080×1920) with the software renderer, the one headless runs and
// screenshots use: one frame of a whole scene with its art already made, and making every piece
// of a scene's art when the scene starts.

#include <benchmark/benchmark.h>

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
};

void frame_of(benchmark::State& st, const std::string& scene) {
    Stage s(scene, 5.0);
    if (!s.ok) {
        st.SkipWithError(("cannot load " + scene).c_str());
        return;
    }
    Offscreen off(kW, kH, s.e.data_dir);
    off.render(s.e);  // the art is made once, as at scene start
    for (auto _ : st) off.render(s.e);
    const RenderStats& r = off.renderer().stats();
    st.SetLabel(scene + ": " + std::to_string(r.sprites) + " sprites, " + std::to_string(r.texts) +
                " texts, " + std::to_string(r.particles) + " particles");
}

void rasterise_scene(benchmark::State& st, const std::string& scene) {
    Stage s(scene, 0);
    if (!s.ok) {
        st.SkipWithError(("cannot load " + scene).c_str());
        return;
    }
    Offscreen off(kW, kH, s.e.data_dir);
    Camera cam = s.e.camera;
    int made = 0;
    for (auto _ : st) {
        off.renderer().clear_cache();
        made = off.renderer().prepare(s.e, cam);
    }
    st.SetLabel(scene + ": " + std::to_string(made) + " textures");
}

}  // namespace

// A frame of each full scene; the goal is at most 4 ms.
BENCHMARK_CAPTURE(frame_of, MainMenu, std::string("MainMenu"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of, Scene1, std::string("Scene1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(frame_of, showcase, std::string("showcase"))->Unit(benchmark::kMillisecond);

// Every SVG of a scene made at the size in use; the goal is a scene start of at most 150 ms.
BENCHMARK_CAPTURE(rasterise_scene, MainMenu, std::string("MainMenu"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rasterise_scene, Scene1, std::string("Scene1"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rasterise_scene, showcase, std::string("showcase"))
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
