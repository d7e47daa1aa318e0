// The recipes' costs, simulated headless without drawing:
//  - the whole slice in simulated frames per second (and the cupcake's and the ice candy's beside
//    it, at the end): through the shipped scenes with the demo play-through (splash to the last
//    bite, screenshots left out) when they are there, and on the two small kitchens of the
//    behaviour tests (mixing, then dough and decorating);
//  - the per-frame cost of the heaviest hold: the rolling pin held over the dough for 10 s,
//    which starts a pair of tweens on every frame it passes and, once the dough is flat, one
//    roll-away per completing growth.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/runner.hpp"
#include "app/script.hpp"
#include "game_state/game_manager.hpp"
#include "platform/engine.hpp"
#include "platform/services/services.hpp"
#include "recipes/slice/dough_tools.hpp"

using namespace sk;

namespace {

constexpr double kStep = 1.0 / 60;

/// A child's hands on an engine: the pointer in world units, frames counted.
struct Hands {
    Engine e;
    Vec2 px;
    bool down = false;
    int64_t frames = 0;

    Hands() {
        e.log.quiet = true;
        e.make_current();
        e.load_build_order();
        game::GameManager::reset_for_tests();
    }
    void run(int n) {
        for (int k = 0; k < n; ++k) {
            e.input.set_raw(px, down, false);
            e.frame(kStep);
            ++frames;
        }
    }
    void seconds(double s) { run(static_cast<int>(s * 60 + 0.5)); }
    void point(Vec3 w) {
        const Vec3 p = e.camera.world_to_screen(w);
        px = {p.x, p.y};
    }
    Vec3 at(const char* name) { return e.find(name).position(); }
    void drag(Vec3 from, Vec3 to, int hold = 1) {
        point(from);
        down = true;
        run(1);
        point(to);
        run(hold);
        down = false;
        run(1);
    }
    void drag(const char* what, const char* onto, int hold = 1) { drag(at(what), at(onto), hold); }
    void call(const char* cls, const char* op, const char* arg = "") { e.call_op(cls, op, arg); }
};

/// The recipe on the small kitchens; returns the frames it took, or -1 when a step did not
/// finish.
int64_t fixture_recipe() {
    Hands h;
    bool mixed = false, seeded = false;
    h.e.log.add_listener([&](LogLevel, std::string_view line) {
        mixed = mixed || line == "your animation end";
        seeded = seeded || line == "alpha complete";
    });
    h.e.load_scene_now("fixtures/slice_mixing.json");
    h.call("SceneFour", "bowl_bar", "front_b");
    h.call("SceneFour", "bowl_cg", "bowl_b");
    h.seconds(3.5);
    const char* bars[][2] = {{"baking_bar", "baking_rect"}, {"flour_bar", "flour_rect"},
                             {"egg_bar", "egg_rect"},       {"butter_bar", "butter_rect"},
                             {"salt_bar", "salt_rect"},     {"suger_bar", "suger_rect"}};
    for (auto& b : bars) h.drag(b[0], b[1], 3);
    struct Pour {
        const char* arm;
        const char* pack;
    };
    const Pour pours[] = {{nullptr, "baking_rect"},    {"flour_drage", "flour_rect"},
                          {"egg_drage", "egg_rect"},   {"suger_drage", "spon"},
                          {"salt_drage", "salt_rect"}, {"butter_drage", "butter_rect"}};
    for (const Pour& p : pours) {
        if (p.arm) h.call("SceneFour", p.arm);
        h.drag(p.pack, "bowl", 3);
        if (std::string(p.pack) == "egg_rect") h.call("SceneFour", "eg");
        h.seconds(3);
    }
    h.seconds(4);
    h.call("SceneFour", "blender_btn");
    h.seconds(1.5);
    h.call("SceneFour", "blender_cg", "blender_b");
    h.seconds(1.5);
    h.drag(h.at("blender"), h.at("bowl"), 90);
    h.call("SceneFour", "next");
    h.seconds(1.6);

    h.e.load_scene_now("fixtures/slice_dough.json");
    h.drag("R", "Layer", 310);
    h.seconds(5.5);
    h.e.find("cutter").add<game::Drag>();
    h.drag("cutter", "simple_layer1", 2);
    h.drag("cutter", "simple_layer1", 2);
    h.seconds(3.5);
    for (const char* pot : {"rcon", "wcon", "gcon"}) {
        h.e.find(pot).add<game::Drag>();
        h.drag(pot, "bred", 200);
        h.seconds(1.5);
    }
    h.e.find("br").add<game::Drag>();
    h.point(h.at("br"));
    h.down = true;
    h.run(1);
    for (const char* seed : {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"}) {
        h.point(h.at(seed));
        h.run(2);
    }
    h.down = false;
    h.run(1);
    h.seconds(2);
    const bool rolled = !h.e.find("R").get<game::Drag>();
    return mixed && seeded && rolled && game::GameManager::Instance().level == 13 ? h.frames : -1;
}

void BM_SliceRecipeOnSmallKitchens(benchmark::State& st) {
    int64_t frames = 0;
    for (auto _ : st) {
        const int64_t n = fixture_recipe();
        if (n < 0) st.SkipWithError("a step of the recipe did not finish");
        frames += n;
    }
    st.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / st.iterations());
    st.counters["sim_frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SliceRecipeOnSmallKitchens)->Unit(benchmark::kMillisecond);

/// A recipe's demo play-through (its screenshots left out) on the shipped scenes, from the
/// splash to its end scene, once per iteration; counts the simulated frames. Skips when one of
/// the files is not there yet or the play does not reach the end scene.
void play_shipped_recipe(benchmark::State& st, const std::string& demo,
                         std::initializer_list<const char*> files, const char* end_scene) {
    const std::string data = SK_DATA_DIR;
    for (const char* f : files)
        if (!std::filesystem::exists(data + "/" + f)) {
            st.SkipWithError("a scene of the recipe or its play-through is not there yet");
            return;
        }
    app::Script script = app::load_script(data + "/scripts/demo/" + demo + ".script");
    std::erase_if(script.commands,
                  [](const app::Command& c) { return c.op == app::Op::Screenshot; });
    int64_t frames = 0;
    for (auto _ : st) {
        Engine e;
        e.log.quiet = true;
        e.make_current();
        e.rng.seed(5);
        e.particle_rng = 5;
        e.load_build_order();
        game::GameManager::reset_for_tests();
        auto services = std::make_unique<Services>(e, load_settings(e.data_dir, nullptr));
        app::Runner runner(e, [](const std::string&) {});
        runner.watch_prefs();
        e.load_scene_now(e.build_order().front().name);
        const int64_t from = e.frame_count();
        runner.run(script);
        frames += e.frame_count() - from;
        if (e.scene_name() != end_scene) st.SkipWithError("the play-through did not reach the end");
        e.services = nullptr;
        services.reset();
    }
    st.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / st.iterations());
    st.counters["sim_frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_SliceRecipeShipped(benchmark::State& st) {
    play_shipped_recipe(st, "slice",
                        {"scenes/watermelon_slice_mixing.json", "scenes/watermelon_slice.json",
                         "scenes/slice.json", "scenes/LastScene.json", "scripts/demo/slice.script"},
                        "LastScene");
}
BENCHMARK(BM_SliceRecipeShipped)->Unit(benchmark::kMillisecond);

/// The rolling pin held over the dough for 10 s. Arg 0: the small kitchen's pin with Drag (the
/// rolling completes after 5 s and every later growth rolls the pin away again); arg 1: the
/// same pin with DCcolor (it keeps its class, so the hold goes on starting tweens for the whole
/// 10 s); arg 2: the shipped "watermelon_slice", its pin as the scene has it.
void BM_RollingPinHeldTenSeconds(benchmark::State& st) {
    const int kind = static_cast<int>(st.range(0));
    const std::string scene =
        kind == 2 ? std::string("watermelon_slice") : std::string("fixtures/slice_dough.json");
    if (kind == 2 &&
        !std::filesystem::exists(std::string(SK_DATA_DIR) + "/scenes/watermelon_slice.json")) {
        st.SkipWithError("the shaping scene is not there yet");
        return;
    }
    int64_t frames = 0;
    bool rolled = true;
    for (auto _ : st) {
        st.PauseTiming();
        auto h = std::make_unique<Hands>();
        h->e.load_scene_now(scene);
        h->seconds(1);  // the scene settles
        const Obj pin = h->e.find("R");
        if (kind == 1) {
            pin.remove<game::Drag>();
            pin.add<game::DCcolor>();
        }
        h->point(pin.position());
        h->down = true;
        h->run(1);
        h->point(h->at("Layer"));
        st.ResumeTiming();
        h->run(600);
        frames += 600;
        st.PauseTiming();
        rolled = rolled && h->e.find("simple_layer1").scale().x > 0.9f;
        h.reset();
        st.ResumeTiming();
    }
    if (!rolled) st.SkipWithError("the dough was not rolled");
    st.counters["per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const char* labels[] = {"small kitchen, Drag pin", "small kitchen, DCcolor pin",
                            "shipped scene"};
    st.SetLabel(labels[kind]);
}
BENCHMARK(BM_RollingPinHeldTenSeconds)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

/// The whole cupcake: batter, baking, toppings and three bites at the table.
void BM_CupcakeRecipeShipped(benchmark::State& st) {
    play_shipped_recipe(
        st, "cupcake",
        {"scenes/watermelon_cup_cake.json", "scenes/cupcake1.json", "scenes/cuptoping.json",
         "scenes/cupeat.json", "scripts/demo/cupcake.script"},
        "cupeat");
}
BENCHMARK(BM_CupcakeRecipeShipped)->Unit(benchmark::kMillisecond);

/// The whole ice candy: shape, colours, stick, freezer, painting and three bites.
void BM_CandyRecipeShipped(benchmark::State& st) {
    play_shipped_recipe(st, "candy",
                        {"scenes/candy_selection.json", "scenes/candy_color.json",
                         "scenes/candy_stick.json", "scenes/candy_freezn.json",
                         "scenes/candypaint.json", "scenes/candyeat.json",
                         "scripts/demo/candy.script"},
                        "candyeat");
}
BENCHMARK(BM_CandyRecipeShipped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
