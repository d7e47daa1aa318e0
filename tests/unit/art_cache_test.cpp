// Art made ahead and art kept on disk: the files the disk cache writes and refuses, the folder's
// bound, and the renderer's frames with either, which must be the frames it draws without them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/backend_sdl/art_disk_cache.hpp"
#include "platform/backend_sdl/art_prefetch.hpp"
#include "platform/backend_sdl/image.hpp"
#include "platform/backend_sdl/renderer.hpp"
#include "platform/backend_sdl/ttf.hpp"
#include "support/test_support.hpp"

namespace sk {
namespace {
namespace fs = std::filesystem;

const std::string kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><circle cx="5" cy="5" r="4" fill="#f00"/></svg>)";

ArtPixels pattern(int w, int h, uint32_t seed = 1) {
    ArtPixels px;
    px.w = w;
    px.h = h;
    for (int i = 0; i < w * h; ++i) px.argb.push_back(seed * 2654435761u + uint32_t(i) * 40503u);
    return px;
}

/// A temporary folder, removed with everything in it at the end of the test.
struct TempDir {
    TempDir() {
        std::string t = (fs::temp_directory_path() / "sk-art-XXXXXX").string();
        if (::mkdtemp(t.data())) path = t;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

/// Renderers made while one lives keep their art in dir; none do afterwards.
struct CacheDirFor {
    explicit CacheDirFor(const fs::path& dir) { set_art_cache_dir(dir.string()); }
    ~CacheDirFor() { set_art_cache_dir(""); }
};

TEST(ArtFile, OnlyAFileMadeForThePictureAndItsSizeIsRead) {
    const uint64_t key = art_key(kSvg, 6, 4);
    const ArtPixels px = pattern(6, 4);
    const std::string good = encode_art_file(key, px);
    ArtPixels out;
    std::string why;
    ASSERT_TRUE(decode_art_file(good, key, 6, 4, out, why)) << why;
    EXPECT_EQ(out.argb, px.argb);
    EXPECT_EQ(out.w, 6);
    EXPECT_EQ(out.h, 4);

    auto with = [&](size_t at, char c) {
        std::string b = good;
        b[at] = c;
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
        std::string svg;  // the picture asked for
        int w, h;
    } cases[] = {
        {"empty", "", kSvg, 6, 4},
        {"cut in its header", good.substr(0, 20), kSvg, 6, 4},
        {"cut in its pixels", good.substr(0, good.size() - 1), kSvg, 6, 4},
        {"one byte more", good + "x", kSvg, 6, 4},
        {"another magic", with(0, 'X'), kSvg, 6, 4},
        {"another version", with(8, char(good[8] + 1)), kSvg, 6, 4},
        {"its spare header word set", with(20, '\x80'), kSvg, 6, 4},
        {"a pixel changed", with(good.size() - 3, char(good[good.size() - 3] ^ 0x10)), kSvg, 6, 4},
        {"the checksum changed", with(40, char(good[40] ^ 1)), kSvg, 6, 4},
        {"another picture", good, kSvg + " ", 6, 4},
        {"another size asked", good, kSvg, 4, 6},
        {"no size asked", good, kSvg, 0, 0},
        {"a foreign file", std::string(4096, '\x7f'), kSvg, 6, 4},
    };
    // Every case also as a file in the cache's folder where the picture asked for is looked
    // for: read straight into the caller's pixels, it is refused as the bytes are, and removed.
    TempDir tmp;
    const ArtDiskCache cache((tmp.path / "art").string());
    fs::create_directories(cache.dir());
    auto put = [&](const std::string& svg, int w, int h, const std::string& bytes) {
        std::ofstream(cache.path_for(svg, w, h), std::ios::binary) << bytes;
    };
    std::vector<uint32_t> into(6 * 4, 0);
    put(kSvg, 6, 4, good);
    ASSERT_TRUE(cache.load_into(kSvg, 6, 4, into.data(), why)) << why;
    EXPECT_EQ(into, px.argb);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        why.clear();
        EXPECT_FALSE(decode_art_file(c.bytes, art_key(c.svg, c.w, c.h), c.w, c.h, out, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(out.argb.empty());

        put(c.svg, c.w, c.h, c.bytes);
        why.clear();
        EXPECT_FALSE(cache.load_into(c.svg, c.w, c.h, into.data(), why));
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(fs::exists(cache.path_for(c.svg, c.w, c.h)));
        EXPECT_FALSE(cache.load(c.svg, c.w, c.h, out, why));
        EXPECT_TRUE(why.empty()) << "removed: no file the second time";
    }
    // The key follows the picture's bytes and its size.
    EXPECT_NE(art_key(kSvg, 6, 4), art_key(kSvg, 4, 6));
    EXPECT_NE(art_key(kSvg, 6, 4), art_key(kSvg + "\n", 6, 4));
}

TEST(ArtDiskCache, KeepsPixelsAndRemovesAFileItCannotTrust) {
    TempDir tmp;
    ArtDiskCache cache((tmp.path / "art").string());
    ArtPixels out;
    std::string why;
    EXPECT_FALSE(cache.load(kSvg, 6, 4, out, why));
    EXPECT_TRUE(why.empty()) << "no file is no fault";

    ASSERT_TRUE(cache.store(kSvg, pattern(6, 4)));
    ASSERT_TRUE(cache.load(kSvg, 6, 4, out, why)) << why;
    EXPECT_EQ(out.argb, pattern(6, 4).argb);
    EXPECT_FALSE(cache.load(kSvg, 4, 6, out, why)) << "another size is another file";
    EXPECT_FALSE(cache.load(kSvg + " ", 6, 4, out, why)) << "other bytes, another file";

    // Damaged where it lies: refused, said why, removed; stored again it is read again.
    const std::string file = cache.path_for(kSvg, 6, 4);
    fs::resize_file(file, fs::file_size(file) - 5);
    EXPECT_FALSE(cache.load(kSvg, 6, 4, out, why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(fs::exists(file));
    ASSERT_TRUE(cache.store(kSvg, pattern(6, 4)));
    EXPECT_TRUE(cache.load(kSvg, 6, 4, out, why));
    // Nothing but the file itself is left in the folder (no half-written temporaries).
    int files = 0;
    for (auto& f : fs::directory_iterator(tmp.path / "art")) files += f.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(ArtDiskCache, APictureKeptAsMadeIsReadAtTheSizeItsFileSays) {
    // A line of text is kept under its words alone: its size is known only once it is drawn.
    TempDir tmp;
    ArtDiskCache cache((tmp.path / "art").string());
    ArtPixels out;
    std::string why;
    EXPECT_FALSE(cache.load_as_made("Ad", out, why));
    EXPECT_TRUE(why.empty());
    ASSERT_TRUE(cache.store_as_made("Ad", pattern(7, 3)));
    ASSERT_TRUE(cache.load_as_made("Ad", out, why)) << why;
    EXPECT_EQ(out.w, 7);
    EXPECT_EQ(out.h, 3);
    EXPECT_EQ(out.argb, pattern(7, 3).argb);
    EXPECT_FALSE(cache.load_as_made("Ad ", out, why)) << "other words, another file";
    EXPECT_FALSE(cache.load("Ad", 7, 3, out, why)) << "kept as made, not at a size";

    const std::string file = cache.path_as_made("Ad");
    const std::string good = encode_art_file(art_key("Ad", 0, 0), pattern(7, 3));
    auto word_at = [&](size_t at, uint32_t v) {
        std::string b = good;
        std::memcpy(b.data() + at, &v, 4);
        return b;
    };
    const struct {
        const char* what;
        std::string bytes;
    } damaged[] = {
        {"a side past the bound", word_at(12, 0xffffff00u)},
        {"a size its length is not", word_at(16, 4)},
        {"cut short", good.substr(0, good.size() - 4)},
        {"made from other words", encode_art_file(art_key("Ad ", 0, 0), pattern(7, 3))},
    };
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << d.bytes;
        EXPECT_FALSE(cache.load_as_made("Ad", out, why));
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(out.argb.empty());
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(ArtDiskCache, TheFolderHoldsItsBoundTheFilesUsedLongestAgoGoFirst) {
    TempDir tmp;
    const uint64_t one = encode_art_file(0, pattern(16, 16)).size();
    ArtDiskCache cache((tmp.path / "art").string(), 2 * one);
    const std::string a = kSvg + "a", b = kSvg + "b", c = kSvg + "c";
    ASSERT_TRUE(cache.store(a, pattern(16, 16, 1)));
    ASSERT_TRUE(cache.store(b, pattern(16, 16, 2)));
    // a is older than b, then read: b is the one used longest ago.
    const auto past = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(cache.path_for(a, 16, 16), past - std::chrono::hours(1));
    fs::last_write_time(cache.path_for(b, 16, 16), past);
    ArtPixels out;
    std::string why;
    ASSERT_TRUE(cache.load(a, 16, 16, out, why));
    ASSERT_TRUE(cache.store(c, pattern(16, 16, 3)));
    // Half files: one left long ago by a launch that stopped, one being written now.
    const fs::path stale = cache.path_for(a, 8, 8) + ".tmp1-0",
                   fresh = cache.path_for(a, 8, 8) + ".tmp2-0";
    std::ofstream(stale) << "half";
    std::ofstream(fresh) << "half";
    fs::last_write_time(stale, past);
    cache.trim();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(cache.path_for(a, 16, 16)));
    EXPECT_FALSE(fs::exists(cache.path_for(b, 16, 16)));
    EXPECT_TRUE(fs::exists(cache.path_for(c, 16, 16)));
}

TEST(ArtDiskCache, TheUsersCacheFolderFollowsXdg) {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    const std::string saved = xdg ? xdg : "";
    ::setenv("XDG_CACHE_HOME", "/some/cache", 1);
    EXPECT_EQ(default_art_cache_dir(), "/some/cache/sunny-kitchen/art");
    ::setenv("XDG_CACHE_HOME", "relative", 1);  // not absolute: ignored, as XDG says
    ::setenv("HOME", ::getenv("HOME") ? ::getenv("HOME") : "/home/x", 1);
    EXPECT_EQ(default_art_cache_dir(), std::string(::getenv("HOME")) + "/.cache/sunny-kitchen/art");
    if (xdg)
        ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
}

/// The frame of each shipped scene, as the window enters it (art made at its start; after()
/// is called once it is made).
std::vector<std::vector<uint8_t>> every_scene(test::TestEngine& t, Offscreen& off,
                                              const std::function<void()>& after = {}) {
    std::vector<std::vector<uint8_t>> out;
    Camera cam = t.e.camera;
    cam.screen_w = off.width();
    cam.screen_h = off.height();
    for (const auto& scene : t.e.build_order()) {
        if (!t.load(scene.name)) break;
        off.renderer().prepare(t.e, cam);
        if (after) after();
        off.render(t.e);
        out.push_back(off.image().rgba);
    }
    return out;
}

TEST(ArtDiskCache, ASecondLaunchReadsTheArtBackAndDrawsTheSame) {
    TempDir tmp;
    test::TestEngine t;
    Offscreen plain(270, 480, t.e.data_dir);
    const auto want = every_scene(t, plain);
    ASSERT_GT(want.size(), 10u);

    CacheDirFor cache(tmp.path);
    int from_disk = 0, made = 0;
    {
        Offscreen cold(270, 480, t.e.data_dir);
        cold.renderer().set_cache_budget(SIZE_MAX);  // nothing made twice in the run
        EXPECT_TRUE(every_scene(t, cold, [&] {
                        from_disk += cold.renderer().stats().from_disk;
                        made += cold.renderer().stats().rasterised;
                    }) == want);
    }
    EXPECT_EQ(from_disk, 0);
    EXPECT_GT(made, 20);
    size_t files = 0;
    for (auto& f : fs::directory_iterator(tmp.path)) files += f.path().extension() == ".art";
    EXPECT_GT(files, 20u);

    // One file damaged: refused with a debug line, made again; the frames are the same.
    fs::path victim;
    for (auto& f : fs::directory_iterator(tmp.path)) victim = f.path();
    {
        std::fstream f(victim, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(100);
        f.put('\x55');
        f.put('\xaa');
    }
    Offscreen warm(270, 480, t.e.data_dir);
    int warm_from_disk = 0;
    EXPECT_TRUE(
        every_scene(t, warm, [&] { warm_from_disk += warm.renderer().stats().from_disk; }) == want);
    EXPECT_GT(warm_from_disk, 20);
    int refused = 0;
    for (const std::string& l : t.debug_lines) refused += l.rfind("art cache: ", 0) == 0;
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(fs::exists(victim)) << "made again";
}

TEST(ArtDiskCache, AWarmStartDrawsEverySceneWithoutTheImageLibrary) {
    // SDL_image is loaded only to rasterise: art the disk cache holds is drawn without it.
    TempDir tmp;
    test::TestEngine t;
    CacheDirFor cache(tmp.path);
    Offscreen cold(270, 480, t.e.data_dir);
    cold.renderer().set_cache_budget(SIZE_MAX);
    const auto want = every_scene(t, cold);
    ASSERT_GT(want.size(), 10u);

    test::LibraryMissing gone(img::use_library);
    Offscreen warm(270, 480, t.e.data_dir);
    int from_disk = 0;
    EXPECT_TRUE(every_scene(t, warm, [&] { from_disk += warm.renderer().stats().from_disk; }) ==
                want);
    EXPECT_GT(from_disk, 20);
    for (const std::string& l : t.error_lines) EXPECT_EQ(l.find("cannot draw art"), l.npos) << l;
}

TEST(ArtDiskCache, AWarmStartDrawsItsTextWithoutTheTextLibrary) {
    // The text library and the shaping libraries it brings load only for words not drawn in an
    // earlier launch.
    TempDir tmp;
    test::TestEngine t;
    CacheDirFor cache(tmp.path);
    Obj words = t.e.create("words");
    words.data()->text = std::make_unique<Text>();
    words.data()->text->text = "For grown-ups";
    words.data()->text->color = {1, 1, 0.5f, 1};
    auto frame = [&] {
        Offscreen off(270, 480, t.e.data_dir);
        off.render(t.e);
        return off.image().rgba;
    };
    const auto want = frame();
    words.set_active(false);
    const auto blank = frame();
    words.set_active(true);
    ASSERT_NE(want, blank) << "the words are drawn";
    size_t files = 0;
    for (auto& f : fs::directory_iterator(tmp.path)) files += f.path().extension() == ".art";
    ASSERT_EQ(files, 1u);
    {
        test::LibraryMissing gone(ttf::use_library);
        EXPECT_TRUE(frame() == want) << "drawn from the disk cache";
        EXPECT_TRUE(t.error_lines.empty()) << t.error_lines[0];
        words.data()->text->text = "Ask a grown-up";
        EXPECT_TRUE(frame() == blank) << "new words need the library";
        ASSERT_EQ(t.error_lines.size(), 1u);
        EXPECT_EQ(t.error_lines[0].rfind("no text: ", 0), 0u) << t.error_lines[0];
        words.data()->text->text = "For grown-ups";
    }
    // A damaged file is refused with a debug line and the words drawn afresh.
    for (auto& f : fs::directory_iterator(tmp.path)) fs::resize_file(f.path(), 60);
    EXPECT_TRUE(frame() == want);
    int refused = 0;
    for (const std::string& l : t.debug_lines) refused += l.rfind("art cache: text", 0) == 0;
    EXPECT_EQ(refused, 1);
}

TEST(ArtPrefetch, EveryShippedSceneFindsItsArtMadeAheadAndLooksTheSame) {
    // The loading scene says what comes; its art is made meanwhile. When the scene is there,
    // nothing is left to rasterise at its start, and it draws what it draws without.
    test::TestEngine t;
    std::vector<std::string> scenes;
    for (const auto& s : t.e.build_order()) scenes.push_back(s.name);
    for (bool threads : {true, false}) {
        SCOPED_TRACE(threads ? "threads" : "inline");
        for (const std::string& scene : scenes) {
            SCOPED_TRACE(scene);
            Offscreen ahead(270, 480, t.e.data_dir), plain(270, 480, t.e.data_dir);
            plain.renderer().prefetch_ahead(false);
            Camera cam = t.e.camera;
            cam.screen_w = 270;
            cam.screen_h = 480;
            ASSERT_TRUE(t.load("fixtures/runner_plain.json"));
            ahead.render(t.e);
            t.e.next_scene = scene;
            // Inline as the web build does it: a few pieces at each frame, none on threads.
            set_prefetch_inline(!threads);
            for (int f = 0; f < 3; ++f) ahead.render(t.e);
            set_prefetch_inline(false);
            ASSERT_TRUE(t.load(scene));
            EXPECT_EQ(ahead.renderer().prepare(t.e, cam), 0) << "all of it made ahead";
            plain.renderer().prepare(t.e, cam);
            ahead.render(t.e);
            plain.render(t.e);
            EXPECT_EQ(ahead.renderer().stats().rasterised, 0);
            EXPECT_TRUE(ahead.image().rgba == plain.image().rgba);
        }
    }
}

TEST(ArtPrefetch, AComingBackgroundIsStretchedAheadAndItsFirstFrameLooksTheSame) {
    // At phone size the backgrounds, made whole, reach past the screen and are kept stretched.
    // While the loading scene waits, the coming scene's are stretched too: its first frame
    // copies every one of them from a stretch made ahead, pixel for pixel what a first frame
    // makes afresh. Without art made ahead, nothing is stretched ahead.
    test::TestEngine t;
    Camera cam = t.e.camera;
    cam.screen_w = 1080;
    cam.screen_h = 1920;
    t.e.camera = cam;
    int ahead_in_all = 0;
    const std::string loading = "LoadingScreen 1";
    for (const auto& entry : t.e.build_order()) {
        if (entry.name == loading) continue;
        SCOPED_TRACE(entry.name);
        Offscreen ahead(1080, 1920, t.e.data_dir), plain(1080, 1920, t.e.data_dir);
        for (Offscreen* o : {&ahead, &plain}) o->renderer().crop_to_screen(false);
        plain.renderer().prefetch_ahead(false);
        ASSERT_TRUE(t.load(loading));
        t.e.next_scene = entry.name;
        set_prefetch_inline(true);
        for (int f = 0; f < 60; ++f) ahead.render(t.e);
        set_prefetch_inline(false);
        ASSERT_TRUE(t.load(entry.name));
        ahead.renderer().prepare(t.e, cam);
        plain.renderer().prepare(t.e, cam);
        ahead.render(t.e);
        plain.render(t.e);
        const RenderStats &a = ahead.renderer().stats(), &p = plain.renderer().stats();
        EXPECT_GT(p.from_stretch, 0) << "a background reaches past the screen";
        EXPECT_EQ(a.stretch_ahead, p.from_stretch) << "each of them stretched ahead";
        EXPECT_EQ(p.stretch_ahead, 0);
        ahead_in_all += a.stretch_ahead;
        EXPECT_TRUE(ahead.image().rgba == plain.image().rgba);
    }
    EXPECT_GT(ahead_in_all, 0);
}

TEST(ArtPrefetch, ASceneThatWillNotComeIsLetGo) {
    // Told one scene, then another: the art of the first is not held for it. A scene that
    // loads instead of the one told ends the wait too.
    test::TestEngine t;
    Offscreen off(270, 480, t.e.data_dir);
    off.renderer().set_cache_budget(0);
    ASSERT_TRUE(t.load("fixtures/runner_plain.json"));
    off.render(t.e);
    const size_t own = off.renderer().stats().cached_bytes;
    t.e.next_scene = "slice";
    for (int f = 0; f < 400 && off.renderer().stats().cached_bytes < own + (size_t(1) << 20); ++f) {
        off.render(t.e);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const size_t held = off.renderer().stats().cached_bytes;
    EXPECT_GT(held, own + (size_t(1) << 20)) << "held while it is coming";
    t.e.next_scene = "";
    off.render(t.e);
    // Beyond the budget all of it goes but what the scene's own objects can show.
    EXPECT_LT(off.renderer().stats().cached_bytes, own + (held - own) / 20);
}

TEST(ArtPrefetch, ArtOnItsWayTakesThePlaceOfArtNothingShows) {
    // The budget just holds the art of a scene left behind; the scene to come is larger than
    // the budget, so that art goes as soon as the coming one is known, not piece by piece.
    test::TestEngine t;
    Offscreen off(1080, 1920, t.e.data_dir);
    Camera cam = t.e.camera;
    cam.screen_w = 1080;
    cam.screen_h = 1920;
    off.renderer().set_cache_budget(SIZE_MAX);
    ASSERT_TRUE(t.load("cupeat"));
    off.renderer().prepare(t.e, cam);
    off.render(t.e);
    ASSERT_TRUE(t.load("fixtures/runner_plain.json"));
    off.render(t.e);
    Offscreen own(1080, 1920, t.e.data_dir);
    own.render(t.e);
    const RenderStats& st = off.renderer().stats();
    const size_t held = st.cached_bytes;
    ASSERT_GT(held, own.renderer().stats().cached_bytes + (size_t(1) << 20)) << "art left behind";
    off.renderer().set_cache_budget(held);
    off.render(t.e);
    EXPECT_EQ(st.cached_bytes, held) << "the budget holds it";

    set_prefetch_inline(true);
    t.e.next_scene = "Watermelon Cup Cake";
    off.render(t.e);
    set_prefetch_inline(false);
    EXPECT_GT(st.in_use_bytes, 0u);
    EXPECT_EQ(st.cached_bytes - st.in_use_bytes, 0u) << "nothing idle is kept";
}

TEST(ArtBudget, ASmallerScreenKeepsLessInProportion) {
    // A budget of 32 MB at 1080x1920: at 540x960 the art is a quarter as large, and so is
    // what is kept of art no longer shown.
    test::TestEngine t;
    Offscreen off(540, 960, t.e.data_dir);
    off.renderer().set_cache_budget(size_t(32) << 20);
    size_t most = 0;
    every_scene(t, off, [&] {
        const RenderStats& st = off.renderer().stats();
        most = std::max(most, st.cached_bytes);
    });
    // The art left behind goes once the last scene's first frames are drawn.
    for (int f = 0; f < 2; ++f) off.render(t.e);
    const RenderStats& st = off.renderer().stats();
    EXPECT_LE(st.cached_bytes, std::max(size_t(8) << 20, st.in_use_bytes));
    EXPECT_GT(most, size_t(4) << 20) << "the scenes together hold more than that";
}

}  // namespace
}  // namespace sk
