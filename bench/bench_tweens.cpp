// The tween phase at 1k, 10k and 100k live tweens: moves on root objects, fades, a mix of every
// kind, moves of children (through the parent's transform) and a churn of immediate tweens.
//
// "per_tween" is the time of one tween's update (the phase's time divided by its tweens).
//
// BM_Teardown destroys 1,000 and then 8,000 objects that carry tweens (a scene change), side
// by side in each iteration, and reports both times and their ratio (linear teardown: about 8).

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/engine.hpp"

namespace {

using namespace sk;

constexpr float kDt = 1.0f / 60;

/// The tweens loop for ever, so the count stays fixed while the benchmark runs.
/// "o12": appended, since g++ 12 warns falsely of an overlap in "o" + std::to_string(12).
std::string name(const char* prefix, int i) {
    std::string s = prefix;
    s += std::to_string(i);
    return s;
}

struct Bench {
    Engine e;
    Bench() { e.log.quiet = true; }

    Obj root(int i, bool sprite = false) {
        Obj o = e.create(name("o", i));
        o.set_position({float(i % 11), float(i % 13), 0});
        if (sprite) o.data()->sprite = std::make_unique<Sprite>();
        return o;
    }
    void run(benchmark::State& st, int64_t n) {
        e.tweens.update(kDt);  // the first phase starts them
        for (auto _ : st) e.tweens.update(kDt);
        st.SetItemsProcessed(st.iterations() * n);
        st.counters["per_tween"] = benchmark::Counter(
            double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        st.counters["live"] = double(e.tweens.live_count());
    }
};

void BM_MoveRoots(benchmark::State& st) {
    Bench b;
    const int n = int(st.range(0));
    for (int i = 0; i < n; ++i)
        tw::move(b.root(i), {float(i % 7), 1, 0}, 2).loops(-1, LoopType::Yoyo);
    b.run(st, n);
}
BENCHMARK(BM_MoveRoots)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_Fade(benchmark::State& st) {
    Bench b;
    const int n = int(st.range(0));
    for (int i = 0; i < n; ++i) tw::fade(b.root(i, true), 0, 1.5f).loops(-1, LoopType::Yoyo);
    b.run(st, n);
}
BENCHMARK(BM_Fade)->Arg(100000);

void BM_Mixed(benchmark::State& st) {
    Bench b;
    const int n = int(st.range(0));
    for (int i = 0; i < n; ++i) {
        Obj o = b.root(i, true);
        TweenRef r;
        switch (i % 8) {
            case 0:
                r = tw::move(o, {1, 2, 0}, 2).ease(Ease::OutBack);
                break;
            case 1:
                r = tw::move_x(o, -3, 1);
                break;
            case 2:
                r = tw::local_move_y(o, 4, 1.5f).ease(Ease::InOutSine);
                break;
            case 3:
                r = tw::rotate(o, {0, 0, 170}, 1);
                break;
            case 4:
                r = tw::scale(o, {2, 2, 2}, 0.5f).ease(Ease::OutElastic);
                break;
            case 5:
                r = tw::shake_scale(o, 1, {0.2f, 0.2f, 0});
                break;
            case 6:
                r = tw::jump(o, {2, 0, 0}, 1, 2, 1);
                break;
            default:
                r = tw::color(o, {1, 0, 0, 0.5f}, 1);
                break;
        }
        r.loops(-1, LoopType::Yoyo);
    }
    b.run(st, n);
}
BENCHMARK(BM_Mixed)->Arg(100000);

void BM_MoveChildren(benchmark::State& st) {
    Bench b;
    const int n = int(st.range(0));
    Obj parent = b.root(-1);
    parent.set_scale({2, 2, 2});
    for (int i = 0; i < n; ++i) {
        Obj o = b.e.create(name("c", i), parent);
        tw::move(o, {float(i % 7), 1, 0}, 2).loops(-1, LoopType::Yoyo);
    }
    b.run(st, n);
}
BENCHMARK(BM_MoveChildren)->Arg(10000);

/// 10k live tweens while 1k immediate ones are made and finish in every phase.
void BM_ImmediateChurn(benchmark::State& st) {
    Bench b;
    constexpr int live = 10000, churn = 1000;
    for (int i = 0; i < live; ++i) tw::move(b.root(i), {1, 1, 0}, 2).loops(-1, LoopType::Yoyo);
    Obj target = b.root(live);
    b.e.tweens.update(kDt);
    for (auto _ : st) {
        for (int i = 0; i < churn; ++i) tw::scale(target, {1, 1, float(i)}, 0);
        b.e.tweens.update(kDt);
    }
    st.SetItemsProcessed(st.iterations() * (live + churn));
}
BENCHMARK(BM_ImmediateChurn);

/// Builds n objects with two tweens each, half of them children of one holder, and times the
/// scene change that destroys them all.
double teardown_ms(int n) {
    Bench b;
    b.e.make_current();
    Obj holder = b.e.create("holder");
    for (int i = 0; i < n; ++i) {
        Obj o = i % 2 ? b.e.create(name("c", i), holder) : b.root(i, true);
        tw::move(o, {1, 2, 0}, 2).loops(-1, LoopType::Yoyo);
        tw::scale(o, {2, 2, 2}, 1);
    }
    b.e.frame(kDt);
    const auto t0 = std::chrono::steady_clock::now();
    b.e.load_scene_text(R"({"name": "empty", "objects": []})", "empty");
    const auto t1 = std::chrono::steady_clock::now();
    if (b.e.tweens.live_count() != 0 || b.e.tweens.all().size() != 0) std::abort();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

void BM_Teardown(benchmark::State& st) {
    double small = 0, large = 0;
    for (auto _ : st) {
        const double a = teardown_ms(1000), b = teardown_ms(8000);
        small += a;
        large += b;
        st.SetIterationTime((a + b) / 1000);
    }
    const double k = double(st.iterations());
    st.counters["ms_1k"] = small / k;
    st.counters["ms_8k"] = large / k;
    st.counters["ratio_8k_1k"] = large / small;
}
BENCHMARK(BM_Teardown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
