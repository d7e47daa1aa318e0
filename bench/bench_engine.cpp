// Engine costs: name lookup among many objects, a whole frame of a busy scene, scene loading.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine.hpp"

using namespace sk;

static void BM_FindByName(benchmark::State& st) {
    Engine e;
    e.log.quiet = true;
    e.make_current();
    int n = static_cast<int>(st.range(0));
    for (int i = 0; i < n; ++i) e.create("object " + std::to_string(i));
    std::string name = "object " + std::to_string(n / 2);
    for (auto _ : st) benchmark::DoNotOptimize(e.find(name));
}
BENCHMARK(BM_FindByName)->Arg(100)->Arg(10000);

static void BM_FrameOfBusyScene(benchmark::State& st) {
    Engine e;
    e.log.quiet = true;
    e.make_current();
    for (int i = 0; i < 300; ++i) {
        Obj o = e.create("piece " + std::to_string(i));
        o.add_collider();
        if (i % 3 == 0) e.create("child", o);
    }
    for (auto _ : st) e.frame(1.0 / 60);
}
BENCHMARK(BM_FrameOfBusyScene);

static void BM_LoadScene(benchmark::State& st) {
    Engine e;
    e.log.quiet = true;
    e.make_current();
    e.load_build_order();
    std::string scene = e.build_order().empty() ? "fixtures/engine_empty.json" : e.build_order()[0].name;
    for (auto _ : st) benchmark::DoNotOptimize(e.load_scene_now(scene));
    st.SetLabel(scene);
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
