// The first frame of a scene entered through the loading scene, at phone size (1080x1920) with
// the software renderer, drawn as the window draws (its art made at the scene's start, then the
// frame): with the art made ahead while the loading scene waits or not, and with the disk cache
// warm or not. The loading scene is played at 60 frames a second of wall time, as in the window,
// so that the art made ahead has the time it has there. The goal is at most 16.7 ms.
//
// One pass through the loading scene gives one first frame, a noisy figure: the way the goal is
// about (made ahead) is played SK_BENCH_ART_REPS times (5 unless set) and given as the median
// and the least; the other ways once each, for comparison.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game_state/game_manager.hpp"
#include "game_state/level_table.hpp"
#include "platform/backend_sdl/art_disk_cache.hpp"
#include "platform/backend_sdl/art_prefetch.hpp"
#include "platform/backend_sdl/renderer.hpp"
#include "platform/engine.hpp"
#include "platform/services/services.hpp"

using namespace sk;

namespace {

constexpr int kW = 1080, kH = 1920;

/// A cache folder of the benchmark's own, emptied at the start of the run.
const std::string& cache_dir() {
    static const std::string dir = [] {
        std::string t = (std::filesystem::temp_directory_path() / "sk-bench-art-XXXXXX").string();
        if (!::mkdtemp(t.data())) t.clear();
        return t;
    }();
    return dir;
}

/// Milliseconds of the first frame of the step's scene after the loading scene routed to it:
/// the engine's frame that loads it, making its art, drawing it.
struct FirstFrame {
    double load = 0, prepare = 0, draw = 0;
    double total() const { return load + prepare + draw; }
};

FirstFrame first_frame_through_loading(int level, bool ahead, bool disk) {
    set_art_prefetch(ahead);
    set_art_cache_dir(disk ? cache_dir() : std::string());
    Engine e;
    e.log.quiet = true;
    e.make_current();
    e.load_build_order();
    auto services = std::make_unique<Services>(e, load_settings(e.data_dir, nullptr));
    e.camera.screen_w = kW;
    e.camera.screen_h = kH;
    FirstFrame parts;
    double ms = -1;
    {
        Offscreen off(kW, kH, e.data_dir);
        Renderer* r = &off.renderer();
        r->skip_unchanged_frames(true);
        r->compose_still_layers(true);
        r->redraw_changed_only(true);
        const std::string target(game::level_scene(level));
        if (e.load_scene_now("MainMenu")) {
            r->prepare(e, e.camera);
            off.render(e);
            game::GameManager::Instance().level = level;
            e.load_scene_now(game::kLoadingScene);
            int gen = -1;
            for (int f = 0; f < 60 * 8 && ms < 0; ++f) {
                const auto t0 = std::chrono::steady_clock::now();
                e.frame(1.0 / 60);
                const auto t1 = std::chrono::steady_clock::now();
                const bool entered = e.scene_generation() != gen;
                if (entered) {
                    gen = e.scene_generation();
                    r->prepare(e, e.camera);
                }
                const auto t2 = std::chrono::steady_clock::now();
                off.render(e);
                if (entered && e.scene_name() == target) {
                    auto ms_between = [](auto a, auto b) {
                        return std::chrono::duration<double, std::milli>(b - a).count();
                    };
                    parts.load = ms_between(t0, t1);
                    parts.prepare = ms_between(t1, t2);
                    parts.draw = ms_between(t2, std::chrono::steady_clock::now());
                }
                const double took =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
                if (entered && e.scene_name() == target) ms = took;
                std::this_thread::sleep_for(
                    std::chrono::duration<double, std::milli>(std::max(0.0, 1000.0 / 60 - took)));
            }
        }
    }
    e.services = nullptr;
    set_art_prefetch(true);
    set_art_cache_dir("");
    return parts;
}

/// How many times the made-ahead way is played for each step.
int repetitions() {
    const char* v = std::getenv("SK_BENCH_ART_REPS");
    const int n = v ? std::atoi(v) : 0;
    return n > 0 ? n : 5;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// range(0): the step number. The ways in turn: neither, made ahead (repeated), the disk cache
/// warm (kept by the runs before), both.
void first_frame(benchmark::State& st) {
    const int level = int(st.range(0));
    // A first launch fills the disk cache.
    std::filesystem::remove_all(cache_dir());
    first_frame_through_loading(level, false, true);
    FirstFrame plain, warm, both;
    std::vector<FirstFrame> ahead;
    for (auto _ : st) {
        plain = first_frame_through_loading(level, false, false);
        for (int k = repetitions(); k > 0; --k)
            ahead.push_back(first_frame_through_loading(level, true, false));
        warm = first_frame_through_loading(level, false, true);
        both = first_frame_through_loading(level, true, true);
    }
    auto of_ahead = [&](double FirstFrame::*part) {
        std::vector<double> v;
        for (const FirstFrame& f : ahead) v.push_back(f.*part);
        return median(v);
    };
    std::vector<double> totals;
    for (const FirstFrame& f : ahead) totals.push_back(f.total());
    st.counters["plain_ms"] = plain.total();
    st.counters["warm_disk_ms"] = warm.total();
    st.counters["ahead_ms"] = median(totals);
    st.counters["ahead_min_ms"] = *std::min_element(totals.begin(), totals.end());
    st.counters["ahead_max_ms"] = *std::max_element(totals.begin(), totals.end());
    st.counters["ahead_warm_ms"] = both.total();
    // What the frame made ahead spends (medians of each part): the load, the art's start, the
    // drawing.
    st.counters["ahead_load_ms"] = of_ahead(&FirstFrame::load);
    st.counters["ahead_prepare_ms"] = of_ahead(&FirstFrame::prepare);
    st.counters["ahead_draw_ms"] = of_ahead(&FirstFrame::draw);
    st.counters["ahead_vs_16.7"] = median(totals) / (1000.0 / 60);
    st.SetLabel(std::string(game::level_scene(level)));
    std::filesystem::remove_all(cache_dir());
}

}  // namespace

// The recipe choice, the three recipes' first steps and the cupcake's later ones.
BENCHMARK(first_frame)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(10)
    ->Arg(11)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
