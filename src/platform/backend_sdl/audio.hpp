#pragma once
// Sound through SDL2_mixer. Every effect plays on a mixer channel of its own; the music is
// streamed from its file (decoding it whole would hold back the first picture by tens of
// milliseconds) and stands on a channel number of its own, one past the mixer's. When no audio
// device opens (none on the machine, a headless run) everything still works, silently.
//
// The music and effects toggles live in the preferences store: "sound_music" and
// "sound_effects", 1 on and 0 off; a key that was never written means on. The game's toggle
// buttons only write those keys; the mixer follows them at the end of the frame.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"

struct Mix_Chunk;
struct _Mix_Music;

namespace sk {

class SdlAudio : public AudioBackend {
public:
    struct Options {
        bool open_device = true;  // false: run muted without trying
        std::string sounds_dir;   // "" : <data_dir>/assets/sounds
        /// The device is opened by open_device() (the window's first picture shown first):
        /// what is played meanwhile starts then.
        bool open_later = false;
    };
    static constexpr const char* kMusicKey = "sound_music";
    static constexpr const char* kEffectsKey = "sound_effects";

    explicit SdlAudio(Engine& e);
    SdlAudio(Engine& e, Options o);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    /// Starts the source's clip; a source that is playing starts again from the beginning.
    void play(AudioSource& s) override;
    void stop(AudioSource& s) override;
    void pause(AudioSource& s) override;
    void resume(AudioSource& s) override;
    /// Pauses everything (the window lost focus) or lets it go on; sources paused one by one
    /// stay paused.
    void pause_all(bool paused) override;

    /// Opens the device the options ask for, once; sources played before it start now.
    void open_device();

    /// A device is open; false means muted.
    bool open() const { return open_; }
    bool music_enabled() const;
    bool effects_enabled() const;
    void set_music_enabled(bool on);
    void set_effects_enabled(bool on);

    /// Music plays this much below effects.
    float music_gain = 1.0f;
    float effects_gain = 1.0f;

    /// The channel number the music stream stands on (one past the mixer's channels).
    static int music_channel();

    /// The mixer channel playing this source, -1 when none.
    int channel_of(const AudioSource& s) const;
    /// Channels sounding now (paused ones count).
    int playing_channels() const;
    /// The mixer volume (0..128) the channel was last given; -1 for a free channel.
    int channel_volume(int channel) const;
    /// The mixer holds that channel paused.
    bool channel_paused(int channel) const;

    /// End of frame: follows the toggles and volumes, frees finished channels and silences
    /// sources whose object is gone.
    void update();

private:
    struct Channel {
        const AudioSource* src = nullptr;
        ObjectId owner;
        bool paused = false;
        bool music = false;
        float base = 1;  // the source's volume when it started
        int volume = -1;
    };
    /// The clip opened by `open` once and held; null (reported once) when it cannot be.
    template <class T>
    T* opened(std::map<std::string, T*>& held, const std::string& clip, T* (*open)(const char*));
    Mix_Chunk* chunk(const std::string& clip);
    _Mix_Music* stream(const std::string& clip);
    /// Where the source starts sounding: a mixer channel, or the music stream; -1 when not.
    int start(const AudioSource& s);
    int volume_for(float volume, bool music) const;
    void release(int ch);
    bool source_alive(ObjectId owner, const AudioSource* src) const;

    /// A source played before the device was opened.
    struct Waiting {
        AudioSource* src = nullptr;
        ObjectId owner;
    };

    Engine& e_;
    Options o_;
    bool open_ = false;
    bool inited_subsystem_ = false;
    bool all_paused_ = false;
    bool opened_ = false;  // the opening was tried
    std::vector<Waiting> waiting_;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<std::string, _Mix_Music*> streams_;
    std::vector<Channel> channels_;
    std::shared_ptr<bool> alive_;
};

/// Length of a WAV (from its header) or Ogg Vorbis/Opus file (from its last page) in seconds,
/// read without an audio device; 0 when unknown or unreadable.
float sound_length(const std::string& path);

}  // namespace sk
