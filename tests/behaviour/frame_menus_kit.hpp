#pragma once
// A stage for the menu, pause, end-scene and safety tests: a test engine with the platform
// services (links open at once, no grown-ups' gate, unless the stage asks for the shipped
// settings), a fresh game state, and, when a test needs build indices, a small build order of its
// own whose scenes are fixtures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game_state/game_manager.hpp"
#include "platform/engine.hpp"
#include "platform/services/services.hpp"
#include "support/test_support.hpp"

namespace frame_test {

namespace fs = std::filesystem;

/// One scene of a stage's build order: its name and its file below scenes/.
struct Row {
    std::string name;
    std::string file;
};

/// Whether the stage's links and consent changes wait for a grown-up.
enum class Gate {
    Off,      // links open at once; default settings
    Shipped,  // the shipped config/settings.json, gate and all
};

class Stage {
public:
    explicit Stage(Gate gate = Gate::Off) {
        game::GameManager::reset_for_tests();
        sk::Settings s =
            gate == Gate::Shipped ? sk::load_settings(t.e.data_dir, &t.e.log) : sk::Settings{};
        if (gate == Gate::Off) s.parental_gate = false;
        svc = std::make_unique<sk::Services>(t.e, std::move(s));
        // Repeatable questions; a random answer to a gate is the gate test's business.
        svc->gate.seed(1u);
    }
    /// With a build order of its own: index i is rows[i].
    explicit Stage(const std::vector<Row>& rows, Gate gate = Gate::Off) : Stage(gate) {
        use_build_order(rows);
    }
    ~Stage() {
        svc.reset();
        if (!dir_.empty()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);  // the links go, not what they point at
        }
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    sk::test::TestEngine t;
    std::unique_ptr<sk::Services> svc;

    const sk::LinkSettings& links() const { return svc->settings.links; }

    /// A data folder of links to the real one, with its own scenes/build.json.
    void use_build_order(const std::vector<Row>& rows) {
        static int made = 0;
        const fs::path real = SK_DATA_DIR;
        dir_ = fs::temp_directory_path() /
               ("sk-frame-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        fs::create_directories(dir_ / "scenes");
        for (const char* sub : {"assets", "config"})
            fs::create_directory_symlink(real / sub, dir_ / sub);
        for (const char* sub : {"fixtures", "prefabs"})
            fs::create_directory_symlink(real / "scenes" / sub, dir_ / "scenes" / sub);
        // A shipped scene named by a row is linked beside them.
        for (const Row& r : rows)
            if (r.file.find('/') == std::string::npos && fs::exists(real / "scenes" / r.file) &&
                !fs::exists(dir_ / "scenes" / r.file))
                fs::create_symlink(real / "scenes" / r.file, dir_ / "scenes" / r.file);
        std::ofstream out(dir_ / "scenes" / "build.json");
        out << "{ \"scenes\": [";
        for (size_t i = 0; i < rows.size(); ++i)
            out << (i ? ", " : "") << "{ \"name\": \"" << rows[i].name << "\", \"file\": \""
                << rows[i].file << "\" }";
        out << "] }\n";
        out.close();
        t.e.data_dir = dir_.string();
        t.e.load_build_order();
        ASSERT_EQ(t.e.build_order().size(), rows.size());
    }

    bool load(const std::string& scene) { return t.load(scene); }
    sk::Obj obj(std::string_view name) { return t.obj(name); }

    /// A finger on a world point for one frame, then lifted for one frame.
    void tap_at(sk::Vec3 p) {
        t.pointer_down(p);
        t.frames(1);
        t.pointer_up();
        t.frames(1);
    }
    void tap(std::string_view name) {
        sk::Obj o = obj(name);
        ASSERT_TRUE(o) << "no object " << name;
        tap_at(o.position());
    }

    /// The texts of the trace events of one kind ("scene", "url", "sound", ...), in order.
    std::vector<std::string> events(std::string_view kind) const {
        std::vector<std::string> out;
        const std::string prefix = std::string(kind) + " ";
        for (const auto& ev : t.events)
            if (ev.rfind(prefix, 0) == 0) out.push_back(ev.substr(prefix.size()));
        return out;
    }
    /// The scenes that became current since the last call.
    std::vector<std::string> new_scenes() {
        auto all = events("scene");
        std::vector<std::string> fresh(all.begin() + static_cast<long>(scenes_seen_), all.end());
        scenes_seen_ = all.size();
        return fresh;
    }
    int count_logged(std::string_view line) const {
        int n = 0;
        for (const auto& l : t.debug_lines) n += l == line;
        return n;
    }

private:
    fs::path dir_;
    size_t scenes_seen_ = 0;
};

/// A build order where the scenes a menu leaves for are blank markers, and the scenes under
/// test sit at the indices given.
inline std::vector<Row> marker_build(std::vector<Row> tested, size_t first_index) {
    std::vector<Row> rows = {{"LoadingScreen", "fixtures/frame_blank.json"},
                             {"MainMenu", "fixtures/frame_blank.json"},
                             {"step before", "fixtures/frame_blank.json"},
                             {"Scene1", "fixtures/frame_blank.json"}};
    rows.resize(first_index, Row{"filler", "fixtures/frame_blank.json"});
    for (auto& r : tested) rows.push_back(std::move(r));
    for (const char* away : {"cuptoping", "candypaint", "slice"})
        rows.push_back({away, "fixtures/frame_blank.json"});
    return rows;
}

}  // namespace frame_test
