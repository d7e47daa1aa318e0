/*
 * Plays game sounds on mixer channels and works out sound lengths from file bytes without a
 * device. A source passed to play() is queued until open_device() has run; after that its clip is
 * loaded once, started, and recorded in a slot of channels_, which has one extra slot for the
 * music stream. The slot and the source's own channel number must agree before stop, pause or
 * resume act on it. At the end of the frame, update() frees finished slots, silences sources whose
 * object is gone and applies volume and toggle changes.
 */
#include "platform/backend_sdl/audio.hpp"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/backend_sdl/mixer.hpp"
#include "platform/data_files.hpp"

namespace sk {
namespace {

constexpr int kChannels = 32;

// Widening each byte before the shift matters: a plain byte is promoted to signed int, and a value
// of 128 or more shifted by 24 would not fit.
uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t le64(const unsigned char* p) {
    return uint64_t(le32(p)) | uint64_t(le32(p + 4)) << 32;
}

// Walks the RIFF chunks for the byte rate in "fmt " and the size of "data". With 176400 bytes per
// second and 352800 bytes of data the answer is 2 seconds. A "data" chunk met before "fmt " gives
// 0.
float wav_length(const std::vector<unsigned char>& b) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return 0;
    uint32_t byte_rate = 0;
    size_t pos = 12;
    while (pos + 8 <= b.size()) {
        uint32_t size = le32(&b[pos + 4]);
        if (!std::memcmp(&b[pos], "fmt ", 4) && size >= 12 && pos + 8 + 12 <= b.size()) {
            byte_rate = le32(&b[pos + 8 + 8]);
        } else if (!std::memcmp(&b[pos], "data", 4)) {
            // A streamed file may claim more data than it holds: count what is there.
            size_t have = std::min<size_t>(size, b.size() - (pos + 8));
            return byte_rate ? float(double(have) / byte_rate) : 0;
        }
        // Chunks are padded to an even length and the padding is not counted in size: a chunk of 5
        // bytes advances 8 + 5 + 1 = 14.
        pos += 8 + size_t(size) + (size & 1);
    }
    return 0;
}

float ogg_length(const std::vector<unsigned char>& b) {
    // The first page carries the codec header (and the sample rate); the last page's granule
    // position is the number of samples.
    if (b.size() < 58 || std::memcmp(b.data(), "OggS", 4)) return 0;
    // Byte 26 of an Ogg page header is the number of entries in the segment table that follows, so
    // the page's data starts at 27 plus that count.
    size_t segs = b[26];
    size_t body = 27 + segs;
    if (body + 19 > b.size()) return 0;
    double rate = 0, skip = 0;
    if (!std::memcmp(&b[body], "\x01vorbis", 7) && body + 16 <= b.size()) {
        rate = le32(&b[body + 12]);
    } else if (!std::memcmp(&b[body], "OpusHead", 8)) {
        // Opus granule positions count at 48 kHz whatever the input rate was, and include the
        // pre-skip samples the decoder throws away. A granule of 480312 with a pre-skip of 312
        // gives 480000 samples, 10 seconds.
        rate = 48000;
        skip = double(b[body + 10] | b[body + 11] << 8);
    }
    if (rate <= 0) return 0;
    // Searches backwards from the last place a whole 27-byte page header fits, so reading the
    // granule stays in bounds. The size check at the top keeps the subtraction from wrapping.
    for (size_t i = b.size() - 27 + 1; i-- > 0;) {
        if (b[i] == 'O' && !std::memcmp(&b[i], "OggS", 4)) {
            uint64_t granule = le64(&b[i + 6]);
            // All bits set means that no packet ends on this page, so an earlier page has to
            // supply the position.
            if (granule == ~uint64_t(0)) continue;
            double samples = double(granule) - skip;
            return samples > 0 ? float(samples / rate) : 0;
        }
    }
    return 0;
}

}  // namespace

// The format is chosen by the first four bytes, not by the file's extension.
float sound_length(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return 0;
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), {});
    if (b.size() >= 4 && !std::memcmp(b.data(), "RIFF", 4)) return wav_length(b);
    if (b.size() >= 4 && !std::memcmp(b.data(), "OggS", 4)) return ogg_length(b);
    return 0;
}

SdlAudio::SdlAudio(Engine& e) : SdlAudio(e, Options{}) {}

SdlAudio::SdlAudio(Engine& e, Options o)
    : e_(e), o_(std::move(o)), channels_(kChannels + 1), alive_(std::make_shared<bool>(true)) {
    if (o_.sounds_dir.empty()) o_.sounds_dir = e_.data_dir + "/assets/sounds";
    if (!o_.open_later) open_device();
    // The engine keeps the hook, so it holds only a weak reference: once the destructor drops
    // alive_, the hook does nothing instead of calling into a destroyed object.
    std::weak_ptr<bool> alive = alive_;
    e_.end_of_frame_hooks.push_back([this, alive] {
        if (alive.lock()) update();
    });
}

void SdlAudio::open_device() {
    if (opened_) return;
    // Set before the attempt, so a failure is not retried and the play() calls below go to the
    // mixer instead of back into the queue.
    opened_ = true;
    if (o_.open_device) {
        if (!SDL_WasInit(SDL_INIT_AUDIO))
            inited_subsystem_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        // The mixer is loaded only now (see mixer.hpp); without it the game plays silently.
        std::string why;
        if (!mix::load(why)) {
            e_.log.error("no sound: " + why);
        } else if (SDL_WasInit(SDL_INIT_AUDIO) &&
                   mix::OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
            mix::Init(MIX_INIT_OGG);
            mix::AllocateChannels(kChannels);
            open_ = true;
        } else {
            e_.log.debug(std::string("no audio device, sound is muted: ") + SDL_GetError());
        }
    }
    // What the game played meanwhile and still plays (a loop, a sound not yet over) starts
    // from its beginning, paused if its source is.
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (const Waiting& w : waiting) {
        // The owner is checked first because, for a source with an owner, src may point to freed
        // memory until its object is known to still hold it.
        if (!source_alive(w.owner, w.src) || (!w.src->is_playing() && !w.src->paused())) continue;
        play(*w.src);
        if (w.src->paused()) pause(*w.src);
    }
}

SdlAudio::~SdlAudio() {
    alive_.reset();
    if (open_) {
        // Playback stops before the chunks and streams it reads from are freed, and the device is
        // closed last.
        mix::HaltChannel(-1);
        mix::HaltMusic();
        for (auto& [name, c] : chunks_)
            if (c) mix::FreeChunk(c);
        for (auto& [name, m] : streams_)
            if (m) mix::FreeMusic(m);
        mix::CloseAudio();
        mix::Quit();
    }
    if (inited_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Looks the clip up by name, and opens it on the first request. A failure is stored as null, so
// later requests return at once without touching the disk again.
template <class T>
T* SdlAudio::opened(std::map<std::string, T*>& held, const std::string& clip,
                    T* (*open)(const char*)) {
    auto it = held.find(clip);
    if (it != held.end()) return it->second;
    std::string why;
    std::string path = file_inside(o_.sounds_dir, clip, why);
    T* c = path.empty() ? nullptr : open(path.c_str());
    if (!c)
        e_.log.error("cannot play sound " + text_excerpt(clip) + ": " +
                     (path.empty() ? why : SDL_GetError()));
    held.emplace(clip, c);  // a bad file is reported once
    return c;
}

Mix_Chunk* SdlAudio::chunk(const std::string& clip) {
    return opened<Mix_Chunk>(chunks_, clip, [](const char* path) { return mix::LoadWAV(path); });
}

Mix_Music* SdlAudio::stream(const std::string& clip) {
    // Only the file's head is read now; the rest is decoded as it plays.
    return opened<Mix_Music>(streams_, clip, mix::LoadMUS);
}

int SdlAudio::music_channel() {
    return kChannels;
}

// For effects, -1 asks the mixer for any free channel, and the result is again -1 when none is
// free.
int SdlAudio::start(const AudioSource& s) {
    const int loops = s.loop ? -1 : 0;
    if (!s.music) {
        Mix_Chunk* c = chunk(s.clip);
        return c ? mix::PlayChannel(-1, c, loops) : -1;
    }
    Mix_Music* m = stream(s.clip);
    // Checked before the current music gives way, so a file that cannot be opened leaves it
    // playing.
    if (!m) return -1;
    // One stream plays at a time: music that was playing gives way.
    if (const Channel& was = channels_[size_t(kChannels)]; was.src) {
        if (source_alive(was.owner, was.src)) const_cast<AudioSource*>(was.src)->channel = -1;
        release(kChannels);
    }
    return mix::PlayMusic(m, loops) == 0 ? kChannels : -1;
}

bool SdlAudio::music_enabled() const {
    return !e_.prefs || !e_.prefs->has_key(kMusicKey) || e_.prefs->get_int(kMusicKey) != 0;
}
bool SdlAudio::effects_enabled() const {
    return !e_.prefs || !e_.prefs->has_key(kEffectsKey) || e_.prefs->get_int(kEffectsKey) != 0;
}
void SdlAudio::set_music_enabled(bool on) {
    if (e_.prefs) e_.prefs->set_int(kMusicKey, on ? 1 : 0);
    update();
}
void SdlAudio::set_effects_enabled(bool on) {
    if (e_.prefs) e_.prefs->set_int(kEffectsKey, on ? 1 : 0);
    update();
}

// Scales to the mixer's 0..128: volume 0.5 at gain 1 gives 64, and anything above 1 is clamped to
// 128. A switched-off kind gets 0 but keeps playing, so switching it on again brings it back
// mid-sound.
int SdlAudio::volume_for(float volume, bool music) const {
    bool on = music ? music_enabled() : effects_enabled();
    float v = on ? volume * (music ? music_gain : effects_gain) : 0.0f;
    return int(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// A source may keep an old number after its sound ended and the slot went to another, so the slot
// must also point back to this source.
int SdlAudio::channel_of(const AudioSource& s) const {
    if (s.channel < 0 || s.channel >= int(channels_.size())) return -1;
    return channels_[size_t(s.channel)].src == &s ? s.channel : -1;
}

int SdlAudio::playing_channels() const {
    if (!open_) return 0;
    return mix::Playing(-1) + mix::PlayingMusic();
}

int SdlAudio::channel_volume(int ch) const {
    if (ch < 0 || ch >= int(channels_.size()) || !channels_[size_t(ch)].src) return -1;
    return channels_[size_t(ch)].volume;
}

// Asks the mixer, not the slot's paused flag, so a channel held by pause_all() counts too.
bool SdlAudio::channel_paused(int ch) const {
    if (!open_ || ch < 0 || ch >= int(channels_.size())) return false;
    return (ch == kChannels ? mix::PausedMusic() : mix::Paused(ch)) != 0;
}

namespace {
// The mixer's calls for a channel number, the music stream's one past them included.
void halt(int ch) {
    if (ch == kChannels)
        mix::HaltMusic();
    else
        mix::HaltChannel(ch);
}
void pause_channel(int ch) {
    if (ch == kChannels)
        mix::PauseMusic();
    else
        mix::Pause(ch);
}
void resume_channel(int ch) {
    if (ch == kChannels)
        mix::ResumeMusic();
    else
        mix::Resume(ch);
}
void set_volume(int ch, int v) {
    if (ch == kChannels)
        mix::VolumeMusic(v);
    else
        mix::Volume(ch, v);
}
// The mixer reports a paused channel as playing, which keeps update() from freeing it.
bool sounding(int ch) {
    return (ch == kChannels ? mix::PlayingMusic() : mix::Playing(ch)) != 0;
}
}  // namespace

// Clears the bookkeeping alone; callers halt the channel themselves if it may still sound.
void SdlAudio::release(int ch) {
    channels_[size_t(ch)] = Channel{};
}

void SdlAudio::play(AudioSource& s) {
    if (!opened_ && !s.clip.empty()) {
        // Playing a source again before the device opens moves its entry to the end, so it starts
        // once.
        std::erase_if(waiting_, [&](const Waiting& w) { return w.src == &s; });
        waiting_.push_back(Waiting{&s, s.owner ? s.owner->id : ObjectId{}});
        return;
    }
    if (!open_ || s.clip.empty()) return;
    if (int ch = channel_of(s); ch >= 0) {
        halt(ch);
        release(ch);
    }
    s.channel = -1;
    // While the window is away, one-shot effects are dropped; loops wait for its return.
    if (all_paused_ && !s.loop) return;
    int vol = volume_for(s.volume, s.music);
    int ch = start(s);
    if (ch < 0 || ch >= int(channels_.size())) return;
    // Mixer channels keep the volume of their previous sound, so it is set on every start.
    set_volume(ch, vol);
    if (all_paused_) pause_channel(ch);
    // The paused flag stays false even when all_paused_ holds the channel, since it records a
    // pause of this source alone; pause_all(false) relies on that to resume it.
    channels_[size_t(ch)] =
        Channel{&s, s.owner ? s.owner->id : ObjectId{}, false, s.music, s.volume, vol};
    s.channel = ch;
}

void SdlAudio::stop(AudioSource& s) {
    std::erase_if(waiting_, [&](const Waiting& w) { return w.src == &s; });
    if (int ch = channel_of(s); ch >= 0) {
        halt(ch);
        release(ch);
    }
    s.channel = -1;
}

void SdlAudio::pause(AudioSource& s) {
    if (int ch = channel_of(s); ch >= 0) {
        pause_channel(ch);
        channels_[size_t(ch)].paused = true;
    }
}

void SdlAudio::resume(AudioSource& s) {
    if (int ch = channel_of(s); ch >= 0) {
        channels_[size_t(ch)].paused = false;
        // While everything is paused only the flag changes, and pause_all(false) restarts the
        // channel later.
        if (!all_paused_) resume_channel(ch);
    }
}

void SdlAudio::pause_all(bool paused) {
    // Remembered even without an open device, because play() consults it when sounds start later.
    all_paused_ = paused;
    if (!open_) return;
    for (int ch = 0; ch < int(channels_.size()); ++ch) {
        const Channel& c = channels_[size_t(ch)];
        if (!c.src) continue;
        if (paused)
            pause_channel(ch);
        else if (!c.paused)
            resume_channel(ch);
    }
}

bool SdlAudio::source_alive(ObjectId owner, const AudioSource* src) const {
    if (!owner.valid()) return true;  // a source made in code, without an object
    ObjectData* d = e_.data(owner);
    // src is compared but never dereferenced, so a dangling pointer is harmless here. An object
    // whose audio source was replaced also fails the test.
    return d && !d->dead && d->audio.get() == src;
}

void SdlAudio::update() {
    if (!open_) return;
    for (int ch = 0; ch < int(channels_.size()); ++ch) {
        Channel& c = channels_[size_t(ch)];
        if (!c.src) continue;
        // The order of these tests matters: a finished slot is freed without reading src, and
        // src->volume is read only after source_alive() has confirmed it.
        if (!sounding(ch)) {
            release(ch);
        } else if (!source_alive(c.owner, c.src)) {
            // Its object went away (destroyed, or the scene unloaded): a loop must not go on.
            halt(ch);
            release(ch);
        } else {
            // A source on a living object is read again (its volume may be tweened).
            if (c.owner.valid()) c.base = c.src->volume;
            int v = volume_for(c.base, c.music);
            if (v == c.volume) continue;
            set_volume(ch, v);
            c.volume = v;
        }
    }
}

}  // namespace sk
