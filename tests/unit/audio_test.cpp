// Sound through the mixer: muted runs never fail, play restarts, the toggles live in the
// preferences, and a loop does not outlive its object. With the dummy audio driver the mixer
// opens a device that plays into nothing, so channels can be watched.

#include "platform/backend_sdl/audio.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend_sdl/mixer.hpp"
#include "support/test_support.hpp"

namespace sk {
namespace {

namespace fs = std::filesystem;

// Low byte first, as WAV headers want it whatever the machine's own byte order. put32 builds on
// this by sending its low half first: 44100 (0xAC44) goes out as 44 AC 00 00.
void put16(std::ofstream& f, uint16_t v) {
    f.put(char(v & 0xff)).put(char(v >> 8));
}
void put32(std::ofstream& f, uint32_t v) {
    put16(f, uint16_t(v & 0xffff));
    put16(f, uint16_t(v >> 16));
}

/// A silent 16-bit mono WAV of that many seconds.
void write_wav(const fs::path& p, double seconds, uint32_t rate = 22050) {
    std::ofstream f(p, std::ios::binary);
    // The sample count is cut to a whole number before it is doubled, so the data cannot end in
    // half a sample: 0.25 s at 8000 Hz gives 2000 samples and 4000 bytes.
    uint32_t bytes = uint32_t(seconds * rate) * 2;
    f.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte head: 4 bytes for "WAVE", 24 for the format chunk
    // and 8 for the data chunk's head make 36, plus the samples. These sizes must agree with what
    // is written below.
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    // Format 1 is plain PCM, then one channel. The byte rate and the block size that follow come
    // from 2 bytes per sample, so a change to the channels or the bit depth must change them too.
    put16(f, 1);
    put16(f, 1);
    put32(f, rate);
    put32(f, rate * 2);
    put16(f, 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    std::string silence(bytes, '\0');
    f.write(silence.data(), std::streamsize(silence.size()));
}

// Gives each case an engine and a folder with two silent clips. A case calls install() first, then
// makes its sources; the clips last 2 and 3 seconds so that an unlooped one is still sounding when
// its channel is checked.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() {
        // The last argument 0 keeps a driver already chosen in the environment. This must come
        // before install(), which may open the device.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        // ctest runs each case in its own process, side by side: each gets its own folder.
        dir = fs::temp_directory_path() /
              ("sk_audio_test_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(getpid()));
        fs::create_directories(dir);
        write_wav(dir / "pour.wav", 2.0);
        write_wav(dir / "song.wav", 3.0);
    }
    // This body runs before the members are destroyed, so the folder goes while the engine and its
    // backend still exist.
    ~AudioTest() override { fs::remove_all(dir); }

    // Builds the component by hand on a bare object, so its links to the engine and the owner are
    // set here as well. The object owns the component: a reference from audio() ends with it.
    Obj source(const std::string& name, const std::string& clip, bool music = false,
               bool loop = false) {
        Obj o = t.e.create(name);
        auto& a = *(o.data()->audio = std::make_unique<AudioSource>());
        a.engine = &t.e;
        a.owner = o.data();
        a.clip = clip;
        a.music = music;
        a.loop = loop;
        return o;
    }

    // The engine takes ownership, so the reference is taken before the move and holds until the
    // backend is replaced or the engine goes. With open_later the device waits for open_device().
    SdlAudio& install(bool open_device = true, bool open_later = false) {
        auto a = std::make_unique<SdlAudio>(
            t.e, SdlAudio::Options{open_device, dir.string(), open_later});
        SdlAudio& ref = *a;
        t.e.audio_backend = std::move(a);
        return ref;
    }

    test::TestEngine t;
    fs::path dir;
};

TEST_F(AudioTest, MutedRunNeverFails) {
    SdlAudio& audio = install(false);
    EXPECT_FALSE(audio.open());
    Obj o = source("tap", "pour.wav");
    AudioSource& a = o.audio();
    a.play();
    EXPECT_TRUE(a.is_playing()) << "the game sees the source playing, muted or not";
    a.pause();
    audio.pause_all(true);
    audio.pause_all(false);
    a.unpause();
    a.play();
    a.stop();
    EXPECT_EQ(audio.channel_of(a), -1);
    t.e.destroy(o);  // `a` goes with its object
    t.frames(2);
    EXPECT_EQ(audio.playing_channels(), 0);
    EXPECT_TRUE(t.error_lines.empty());
}

TEST_F(AudioTest, PlayRestartsAPlayingSource) {
    SdlAudio& audio = install();
    if (!audio.open()) GTEST_SKIP() << "no audio device, even the dummy one";
    Obj tap = source("tap", "pour.wav"), bell = source("bell", "pour.wav");
    tap.audio().play();
    // A channel number of 0 or more means the source holds a channel; -1 means it has none.
    EXPECT_GE(audio.channel_of(tap.audio()), 0);
    EXPECT_EQ(audio.playing_channels(), 1);
    tap.audio().play();
    tap.audio().play();
    EXPECT_EQ(audio.playing_channels(), 1) << "a restart, not a second copy";
    bell.audio().play();
    EXPECT_EQ(audio.playing_channels(), 2);
    tap.audio().stop();
    EXPECT_EQ(audio.channel_of(tap.audio()), -1);
    EXPECT_EQ(audio.playing_channels(), 1);
    EXPECT_GE(audio.channel_of(bell.audio()), 0) << "stopping one leaves the other";
}

TEST_F(AudioTest, TogglesLiveInThePreferences) {
    SdlAudio& audio = install();
    if (!audio.open()) GTEST_SKIP() << "no audio device, even the dummy one";
    EXPECT_TRUE(audio.music_enabled()) << "never set means on";
    EXPECT_TRUE(audio.effects_enabled());
    Obj song = source("music", "song.wav", true, true), tap = source("tap", "pour.wav");
    song.audio().play();
    tap.audio().play();
    // The numbers are kept because the volumes are read by channel further down, while both sounds
    // go on playing.
    int music_ch = audio.channel_of(song.audio()), tap_ch = audio.channel_of(tap.audio());
    // The music file itself is made quieter than the effects (tools/check-sounds.sh): the
    // mixer plays it at the volume its source asks for.
    const int music_vol = int(std::lround(128 * audio.music_gain));
    EXPECT_EQ(audio.channel_volume(music_ch), music_vol);
    // 128 is the mixer's full volume; a music gain of 0.5 would make music_vol 64.
    EXPECT_EQ(audio.channel_volume(tap_ch), 128);

    audio.set_music_enabled(false);
    EXPECT_EQ(t.e.prefs->get_int("sound_music"), 0);
    EXPECT_TRUE(t.e.prefs->has_key("sound_music"));
    // Switching off turns the channel down and does not stop it, which is why the same channel can
    // be back at music_vol below. The setter acts at once, with no frame in between.
    EXPECT_EQ(audio.channel_volume(music_ch), 0);
    EXPECT_EQ(audio.channel_volume(tap_ch), 128);

    // The game's toggle buttons only write the key; the mixer follows by the frame's end.
    t.e.prefs->set_int("sound_music", 1);
    // The two keys move in opposite directions, so a mix-up of music and effects would show in the
    // volumes.
    t.e.prefs->set_int("sound_effects", 0);
    t.frames(1);
    EXPECT_EQ(audio.channel_volume(music_ch), music_vol);
    EXPECT_EQ(audio.channel_volume(tap_ch), 0);
    EXPECT_FALSE(audio.effects_enabled());
}

TEST_F(AudioTest, ALoopEndsWithItsObject) {
    SdlAudio& audio = install();
    if (!audio.open()) GTEST_SKIP() << "no audio device, even the dummy one";
    // Both loop the same clip, so neither can run out by itself, and the count can fall to 1 only
    // because one object was destroyed.
    Obj blender = source("blender", "song.wav", false, true);
    Obj kept = source("kept", "song.wav", false, true);
    blender.audio().play();
    kept.audio().play();
    t.frames(1);
    EXPECT_EQ(audio.playing_channels(), 2);
    t.e.destroy(blender);
    t.frames(2);
    EXPECT_EQ(audio.playing_channels(), 1);
    EXPECT_GE(audio.channel_of(kept.audio()), 0);
}

TEST_F(AudioTest, PausedSourcesStayPausedWhenTheWindowReturns) {
    SdlAudio& audio = install();
    if (!audio.open()) GTEST_SKIP() << "no audio device, even the dummy one";
    Obj a = source("a", "song.wav", false, true), b = source("b", "song.wav", false, true);
    a.audio().play();
    b.audio().play();
    // This pause is the source's own; pause_all below is the window's. Lifting the second must not
    // lift the first.
    b.audio().pause();
    audio.pause_all(true);
    audio.pause_all(false);
    t.frames(1);
    EXPECT_GE(audio.channel_of(a.audio()), 0);
    // A paused source keeps its channel, so it can go on from there.
    EXPECT_GE(audio.channel_of(b.audio()), 0);
    EXPECT_TRUE(audio.channel_paused(audio.channel_of(b.audio())));
    EXPECT_FALSE(audio.channel_paused(audio.channel_of(a.audio())));
}

TEST_F(AudioTest, TheMusicStreamsAndOneTuneGivesWayToTheNext) {
    // The shipped tune is an Ogg file: opening it reads only its head.
    fs::copy_file(fs::path(SK_DATA_DIR) / "assets/sounds/music.ogg", dir / "music.ogg");
    SdlAudio& audio = install();
    if (!audio.open()) GTEST_SKIP() << "no audio device, even the dummy one";
    Obj tune = source("tune", "music.ogg", true, true), next = source("next", "song.wav", true);
    Obj tap = source("tap", "pour.wav");
    tune.audio().play();
    tap.audio().play();
    const int music = SdlAudio::music_channel();
    EXPECT_EQ(audio.channel_of(tune.audio()), music);
    EXPECT_NE(audio.channel_of(tap.audio()), music) << "effects keep the mixer's channels";
    EXPECT_EQ(audio.playing_channels(), 2);

    audio.pause_all(true);
    EXPECT_TRUE(audio.channel_paused(music));
    audio.pause_all(false);
    EXPECT_FALSE(audio.channel_paused(music));
    audio.set_music_enabled(false);
    EXPECT_EQ(audio.channel_volume(music), 0);
    audio.set_music_enabled(true);

    // The new tune takes over the music channel, so the count stays at 2: this tune and the tap.
    next.audio().play();
    EXPECT_EQ(audio.channel_of(next.audio()), music);
    EXPECT_EQ(audio.channel_of(tune.audio()), -1) << "one tune at a time";
    EXPECT_EQ(audio.playing_channels(), 2);
    t.e.destroy(next);
    t.frames(2);
    // A volume of -1 means no stream is there, unlike 0, which is a muted one.
    EXPECT_EQ(audio.channel_volume(music), -1) << "the stream ends with its object";
    EXPECT_EQ(audio.playing_channels(), 1);
    EXPECT_TRUE(t.error_lines.empty());
}

TEST_F(AudioTest, WhatPlaysBeforeTheDeviceOpensStartsWhenItOpens) {
    // The window opens the device after its first picture: the menu's music, started by the
    // scene before that, must sound then; what ended or went meanwhile must not.
    SdlAudio& audio = install(true, true);
    EXPECT_FALSE(audio.open());
    Obj song = source("music", "song.wav", true, true),
        held = source("held", "pour.wav", false, true);
    Obj gone = source("gone", "pour.wav"), hushed = source("hushed", "pour.wav");
    song.audio().play();
    held.audio().play();
    held.audio().pause();
    gone.audio().play();
    hushed.audio().play();
    hushed.audio().stop();
    // Destroyed while still marked as playing, unlike hushed, which was stopped: two ways for a
    // waiting sound to be dropped.
    t.e.destroy(gone);
    t.frames(1);
    EXPECT_TRUE(song.audio().is_playing()) << "the game sees it playing all along";
    audio.open_device();
    if (!audio.open()) GTEST_SKIP() << "no audio device, even the dummy one";
    EXPECT_EQ(audio.channel_of(song.audio()), SdlAudio::music_channel());
    const int held_ch = audio.channel_of(held.audio());
    EXPECT_GE(held_ch, 0);
    EXPECT_TRUE(audio.channel_paused(held_ch)) << "a source paused meanwhile starts paused";
    EXPECT_EQ(audio.channel_of(hushed.audio()), -1);
    // The paused source counts too: song and held make 2.
    EXPECT_EQ(audio.playing_channels(), 2) << "the destroyed and the stopped source stay silent";
    audio.open_device();
    EXPECT_EQ(audio.playing_channels(), 2) << "opened once";
    EXPECT_TRUE(t.error_lines.empty());
}

TEST_F(AudioTest, WithoutTheSoundLibraryTheGamePlaysSilentlyAndSaysSoOnce) {
    // The mixer is loaded when the device opens; a machine without it plays on in silence.
    test::LibraryMissing gone(mix::use_library);
    SdlAudio& audio = install(true, true);
    Obj song = source("music", "song.wav", true, true), tap = source("tap", "pour.wav");
    song.audio().play();
    audio.open_device();
    tap.audio().play();
    audio.pause_all(true);
    audio.pause_all(false);
    t.frames(2);
    // A second try after the failure must not add a second error line.
    audio.open_device();
    EXPECT_FALSE(audio.open());
    EXPECT_TRUE(song.audio().is_playing()) << "the game sees it playing, muted";
    EXPECT_EQ(audio.playing_channels(), 0);
    ASSERT_EQ(t.error_lines.size(), 1u);
    EXPECT_EQ(t.error_lines[0].rfind("no sound: ", 0), 0u) << t.error_lines[0];
}

// Needs neither engine nor backend, so it stands outside the fixture and makes and removes its own
// folder.
TEST(SoundLength, ReadsHeadersWithoutADevice) {
    auto dir = fs::temp_directory_path() / ("sk_sound_length_" + std::to_string(getpid()));
    fs::create_directories(dir);
    write_wav(dir / "two.wav", 2.0, 44100);
    write_wav(dir / "short.wav", 0.25, 8000);
    { std::ofstream(dir / "junk.wav") << "RIFF not really"; }
    // Two Ogg pages: a Vorbis identification header at 44100 Hz, then a last page at
    // sample 66150 (1.5 s).
    {
        std::string ogg;
        // Appends one page: a 6-byte start, the position, 12 zero bytes, then a segment table with
        // one entry. That entry is a single byte, and 255 would mean the packet goes on, so a body
        // must stay under 255 bytes; these have 30 and 20.
        auto page = [&](uint64_t granule, const std::string& body) {
            // The length is given because the text holds a zero byte, at which a plain C string
            // would end.
            ogg += std::string("OggS\0\x02", 6);
            // Eight bytes, lowest first: 66150 (0x10266) becomes 66 02 01 and five zeroes.
            for (int i = 0; i < 8; ++i) ogg += char((granule >> (8 * i)) & 0xff);
            ogg += std::string(12, '\0');
            ogg += char(1);
            ogg += char(body.size());
            ogg += body;
        };
        // Packet type and name take 7 bytes, the version 4 and the channel count 1; the rate makes
        // it 16, and the padding fills it to the header's 30.
        std::string id = std::string("\x01vorbis", 7) + std::string(4, '\0') + char(2);
        for (uint32_t r = 44100, i = 0; i < 4; ++i, r >>= 8) id += char(r & 0xff);
        id += std::string(30 - id.size(), '\0');
        page(0, id);
        // The body is no real audio: the length has to come from the page's position, 66150 /
        // 44100 = 1.5 s.
        page(66150, std::string(20, 'x'));
        std::ofstream(dir / "loop.ogg", std::ios::binary) << ogg;
    }
    EXPECT_NEAR(sound_length((dir / "two.wav").string()), 2.0f, 1e-3f);
    EXPECT_NEAR(sound_length((dir / "short.wav").string()), 0.25f, 1e-3f);
    EXPECT_NEAR(sound_length((dir / "loop.ogg").string()), 1.5f, 1e-3f);
    // A file that cannot be read as sound and one that does not exist both give exactly 0, not an
    // error.
    EXPECT_EQ(sound_length((dir / "junk.wav").string()), 0.0f);
    EXPECT_EQ(sound_length((dir / "missing.wav").string()), 0.0f);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace sk
