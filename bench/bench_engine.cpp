// Engine costs: name lookup among many objects, a whole frame of a busy scene, scene loading.

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "platform/engine.hpp"

using namespace sk;

/// Finds one of st.range(0) objects named PREFIX0, PREFIX1, ...
static void BM_FindByName(benchmark::State& st, std::string prefix) {
    Engine e;
    e.log.quiet = true;
    e.make_current();
    int n = static_cast<int>(st.range(0));
    for (int i = 0; i < n; ++i) e.create(prefix + std::to_string(i));
    std::string name = prefix + std::to_string(n / 2);
    for (auto _ : st) benchmark::DoNotOptimize(e.find(name));
}
BENCHMARK_CAPTURE(BM_FindByName, short, std::string("object "))->Arg(100)->Arg(10000);
// Names as long as the scenes' own, past the short-string size.
BENCHMARK_CAPTURE(BM_FindByName, long, std::string("watermelon_slice_bowl_front_"))->Arg(10000);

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

/// Loading one scene of the build order again and again (each load replaces the last).
static void BM_LoadScene(benchmark::State& st, std::string scene) {
    Engine e;
    e.log.quiet = true;
    e.make_current();
    e.load_build_order();
    for (auto _ : st) benchmark::DoNotOptimize(e.load_scene_now(scene));
    st.counters["objects"] = double(e.objects().size());
}

int main(int argc, char** argv) {
    // One load benchmark per scene of the build order whose file is there.
    Engine probe;
    probe.log.quiet = true;
    probe.load_build_order();
    for (const auto& s : probe.build_order()) {
        std::ifstream f(probe.data_dir + "/scenes/" + s.file);
        if (!f) continue;
        benchmark::RegisterBenchmark(("BM_LoadScene/" + s.name).c_str(), BM_LoadScene, s.name)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
