#pragma once
// Tests that run the real program headless: each case gets its own temporary folder, which
// holds the trace, the preferences file and the program's stderr of its runs.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace sk::test {

class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::string templ = (std::filesystem::temp_directory_path() / "sk-run-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        dir = templ;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    /// Plays `script` with the program (`binary`), writing `trace` into the folder; every
    /// run of one case shares the folder's "prefs.json". `extra` flags go on the command line
    /// as they stand. Returns the exit code.
    int run_program(const std::filesystem::path& script, const std::string& trace, int seed,
                    const std::string& extra = "") {
        std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + binary +
                          "' --headless --seed " + std::to_string(seed) + " --script '" +
                          script.string() + "' --trace '" + (dir / trace).string() + "' --prefs '" +
                          (dir / "prefs.json").string() + "' " + extra + " 2>'" +
                          (dir / "stderr.txt").string() + "'";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    /// What the runs wrote to stderr (the last run's).
    std::string stderr_text() const {
        std::ifstream f(dir / "stderr.txt");
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

    std::filesystem::path dir;
    std::string binary = SK_BINARY;  // the program the runs start
};

}  // namespace sk::test
