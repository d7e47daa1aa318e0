// The installed game: `make install PREFIX=...` into a temporary prefix, and the Debian package
// packed from this build and unpacked into a temporary root. Each tree is checked where the
// desktop looks (the program, its data, the desktop entry, the icons, the metainfo, both files
// passing the desktop's own validators) and the installed program is started headless from
// there with SK_DATA_DIR unset: it has to find its data beside itself and play the splash into
// the main menu.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.hpp"
#include "support/trace_file.hpp"

namespace fs = std::filesystem;

namespace {

using sk::test::dump;
using sk::test::of_kind;
using sk::test::read_trace;
using sk::test::texts;

const std::string kId = SK_APP_ID;

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

/// Runs a shell command, its output going to `out`; returns its exit code.
int shell(const std::string& cmd, const fs::path& out) {
    int status = std::system((cmd + " >'" + out.string() + "' 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// The width and height a PNG's header declares (0x0 for anything else).
std::array<uint32_t, 2> png_size(const fs::path& p) {
    const std::string b = read_file(p);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || b.compare(12, 4, "IHDR") != 0)
        return {0, 0};
    auto be = [&](size_t at) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = v << 8 | uint8_t(b[at + k]);
        return v;
    };
    return {be(16), be(20)};
}

/// The files below `root`, relative to it.
std::set<std::string> files_below(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
    return out;
}

/// The value of `key=` in a desktop entry.
std::string desktop_value(const std::string& entry, const std::string& key) {
    std::istringstream in(entry);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(key + "=", 0) == 0) return l.substr(key.size() + 1);
    return {};
}

class Installed : public sk::test::ProgramRun {
protected:
    void SetUp() override {
        ProgramRun::SetUp();
        // The installed program must find its data by itself.
        ::unsetenv("SK_DATA_DIR");
    }

    /// Everything the desktop and the player need below the installed prefix `p`.
    void check_tree(const fs::path& p) {
        ASSERT_TRUE(fs::is_regular_file(p / "bin/sunny-kitchen"));
        EXPECT_NE(fs::status(p / "bin/sunny-kitchen").permissions() & fs::perms::others_exec,
                  fs::perms::none);

        // The data: what the game plays from, no more (no test fixtures, no notes on the art).
        const fs::path source = SK_SOURCE_DIR;
        std::set<std::string> want;
        for (const char* part : {"scenes", "assets", "config"})
            for (const std::string& f : files_below(source / part))
                if (f.rfind("fixtures/", 0) != 0 && fs::path(f).extension() != ".md")
                    want.insert((fs::path(part) / f).string());
        EXPECT_EQ(files_below(p / "share/sunny-kitchen"), want);

        const fs::path icons = p / "share/icons/hicolor";
        for (uint32_t n : {16, 24, 32, 48, 64, 128, 256, 512}) {
            const std::string side = std::to_string(n);
            EXPECT_EQ(png_size(icons / (side + "x" + side) / "apps" / (kId + ".png")),
                      (std::array<uint32_t, 2>{n, n}))
                << side;
        }
        EXPECT_EQ(read_file(icons / "scalable/apps" / (kId + ".svg")),
                  read_file(source / "assets/art/ui/title.svg"));

        // The desktop entry starts the installed program and shows the installed icon; the
        // metainfo names the entry. Both pass the validators the desktops use.
        const fs::path desktop = p / "share/applications" / (kId + ".desktop");
        const fs::path metainfo = p / "share/metainfo" / (kId + ".metainfo.xml");
        ASSERT_STRNE(SK_DESKTOP_FILE_VALIDATE, "") << "desktop-file-validate: make deps";
        ASSERT_STRNE(SK_APPSTREAMCLI, "") << "appstreamcli: make deps";
        const std::string entry = read_file(desktop);
        EXPECT_TRUE(fs::is_regular_file(p / "bin" / desktop_value(entry, "Exec")));
        EXPECT_EQ(desktop_value(entry, "Icon"), kId);
        EXPECT_NE(read_file(metainfo).find("<launchable type=\"desktop-id\">" + kId +
                                           ".desktop</launchable>"),
                  std::string::npos);
        EXPECT_EQ(
            shell(std::string("'") + SK_DESKTOP_FILE_VALIDATE + "' '" + desktop.string() + "'",
                  dir / "desktop.txt"),
            0)
            << read_file(dir / "desktop.txt");
        EXPECT_EQ(shell(std::string("'") + SK_APPSTREAMCLI + "' validate --no-net '" +
                            metainfo.string() + "'",
                        dir / "metainfo.txt"),
                  0)
            << read_file(dir / "metainfo.txt");
    }

    /// Starts the installed program headless and plays the splash into the main menu.
    void check_start(const fs::path& p) {
        binary = (p / "bin/sunny-kitchen").string();
        {
            std::ofstream s(dir / "start.script");
            s << "wait 4.5\nscreenshot menu.png\n";
        }
        ASSERT_EQ(run_program(dir / "start.script", "trace.txt", 1,
                              "--screenshots '" + (dir / "shots").string() + "'"),
                  0)
            << stderr_text();
        const auto trace = read_trace(dir / "trace.txt");
        EXPECT_EQ(texts(trace, "log", "data folder "),
                  std::vector<std::string>{"data folder " +
                                           fs::canonical(p / "share/sunny-kitchen").string()})
            << dump(trace);
        EXPECT_TRUE(texts(trace, "error").empty()) << dump(trace);
        const auto scenes = of_kind(trace, "scene");
        ASSERT_EQ(scenes.size(), 2u) << dump(trace);
        EXPECT_EQ(scenes[0].text, "LoadingScreen");
        EXPECT_EQ(scenes[1].text, "MainMenu");
        EXPECT_EQ(scenes[1].frame, 240) << "the splash stays 4 s";
        EXPECT_GT(png_size(dir / "shots/menu.png")[0], 0u);
    }
};

TEST_F(Installed, MakeInstallIntoAPrefix) {
    // The build at hand is installed as `make install` installs the release build.
    const fs::path prefix = dir / "prefix";
    ASSERT_EQ(
        shell("env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -C '" + std::string(SK_SOURCE_DIR) +
                  "' install INSTALL_FROM='" SK_BUILD_DIR "' PREFIX='" + prefix.string() + "'",
              dir / "make.txt"),
        0)
        << read_file(dir / "make.txt");
    check_tree(prefix);
    check_start(prefix);
}

TEST_F(Installed, TheDebianPackageUnpackedIntoARoot) {
    if (std::string(SK_DPKG_DEB).empty()) GTEST_SKIP() << "no dpkg-deb here";
    const fs::path out = dir / "pack";
    ASSERT_EQ(shell(std::string("'") + SK_CPACK +
                        "' -G DEB --config '" SK_BUILD_DIR "/CPackConfig.cmake' -B '" +
                        out.string() + "'",
                    dir / "cpack.txt"),
              0)
        << read_file(dir / "cpack.txt");
    std::vector<fs::path> debs;
    for (const auto& e : fs::directory_iterator(out))
        if (e.path().extension() == ".deb") debs.push_back(e.path());
    ASSERT_EQ(debs.size(), 1u) << read_file(dir / "cpack.txt");
    const std::string deb = debs[0].string();
    EXPECT_EQ(debs[0].filename().string().rfind("sunny-kitchen_", 0), 0u) << deb;

    // Its name and what it needs from the system: the libraries the program links or loads and the
    // font its text is drawn in.
    ASSERT_EQ(shell(std::string("'") + SK_DPKG_DEB + "' -f '" + deb + "' Package Depends",
                    dir / "fields.txt"),
              0);
    const std::string fields = read_file(dir / "fields.txt");
    EXPECT_NE(fields.find("Package: sunny-kitchen\n"), std::string::npos) << fields;
    for (const char* dep : {"libsdl2-2.0-0", "libsdl2-image-2.0-0", "libsdl2-mixer-2.0-0",
                            "libsdl2-ttf-2.0-0", "libfontconfig1", "fonts-dejavu-core"})
        EXPECT_NE(fields.find(dep), std::string::npos) << dep << " in " << fields;

    const fs::path root = dir / "root";
    ASSERT_EQ(shell(std::string("'") + SK_DPKG_DEB + "' -x '" + deb + "' '" + root.string() + "'",
                    dir / "unpack.txt"),
              0)
        << read_file(dir / "unpack.txt");
    std::set<std::string> top;
    for (const auto& e : fs::directory_iterator(root)) top.insert(e.path().filename().string());
    EXPECT_EQ(top, std::set<std::string>{"usr"}) << "everything below /usr";
    check_tree(root / "usr");
    check_start(root / "usr");
}

}  // namespace
