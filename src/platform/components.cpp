/*
 * Holds the state changes of the sprite, animation, particle and audio models. Play, pause and
 * stop mostly set flags and counters; advance and simulate then apply a time step to them. The
 * animator returns the name of the sprite to show and leaves showing it to the caller. The audio
 * source tells the engine's backend of play, stop, pause and unpause, but not when advance finds
 * that its length has run out.
 */
#include "platform/components.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace sk {

// --- Sprite ---------------------------------------------------------------------------------

int Sprite::index_of(const std::string& n) const {
    for (size_t i = 0; i < sprites.size(); ++i)
        if (sprites[i].name == n) return static_cast<int>(i);
    return -1;
}

bool Sprite::set(const std::string& n) {
    int i = index_of(n);
    if (i < 0) {
        if (log) log->error("no sprite " + n + " on " + owner_name);
        return false;
    }
    current = i;
    return true;
}

bool Sprite::set_index(int i) {
    if (i < 0 || i >= static_cast<int>(sprites.size())) {
        if (log) log->error("no sprite #" + std::to_string(i) + " on " + owner_name);
        return false;
    }
    current = i;
    return true;
}

// current is a public field and may be -1 or out of date, so it is checked on each call. The
// pointer leads into sprites and is good only until that vector changes.
const SpriteInfo* Sprite::info() const {
    if (current < 0 || current >= static_cast<int>(sprites.size())) return nullptr;
    return &sprites[static_cast<size_t>(current)];
}

const std::string& Sprite::name() const {
    static const std::string none;
    auto* i = info();
    return i ? i->name : none;
}

// --- Animator -------------------------------------------------------------------------------

void Animator::play(const std::string& clip) {
    const std::string& name = clip.empty() ? default_clip : clip;
    if (!clips.count(name)) return;
    // A finished clip fails this test, so playing it again starts it over from frame 0.
    if (playing_ && clip_ == name && !finished_) {
        paused_ = false;  // a playing clip is not restarted
        return;
    }
    clip_ = name;
    playing_ = true;
    paused_ = false;
    finished_ = false;
    t_ = 0;
    frame_ = 0;
}

// clip_ stays set, so current_frame_name gives the clip's first frame after a stop.
void Animator::stop() {
    playing_ = false;
    paused_ = false;
    t_ = 0;
    frame_ = 0;
}

void Animator::pause() {
    if (playing_) paused_ = true;
}
void Animator::resume() {
    paused_ = false;
}

std::string Animator::current_frame_name() const {
    auto it = clips.find(clip_);
    if (it == clips.end() || it->second.frames.empty()) return {};
    return it->second.frames[static_cast<size_t>(frame_) % it->second.frames.size()];
}

const std::string* Animator::advance(float dt) {
    if (!playing_ || paused_ || finished_) return nullptr;
    auto it = clips.find(clip_);
    if (it == clips.end() || it->second.frames.empty()) return nullptr;
    const AnimClip& c = it->second;
    // The first step after play must report its frame even though the index is still 0, or the
    // previous clip's picture would stay on show.
    bool first = t_ == 0 && frame_ == 0;
    t_ += dt;
    int n = static_cast<int>(c.frames.size());
    // The small addend makes up for rounding: at 12 fps a time just short of 0.25 may give
    // 2.99995, which still counts as frame 3.
    int f = static_cast<int>(std::floor(t_ * c.fps + 1e-4f));
    if (f >= n) {
        if (c.loop) {
            f %= n;
        } else {
            f = n - 1;
            finished_ = true;
        }
    }
    if (f != frame_ || first) {
        frame_ = f;
        return &c.frames[static_cast<size_t>(f)];
    }
    return nullptr;
}

// --- Particles ------------------------------------------------------------------------------

void Particles::play() {
    // Asked again while it is still giving out particles, it goes on as it is: a tool held over
    // its spot asks on every frame, and a burst each frame would fill the screen with stars.
    if (emitting_) return;
    emitting_ = true;
    pending_burst_ = true;
    emit_t_ = 0;
    emit_acc_ = 0;
    ++plays_;
}

// Live particles are kept and go on ageing, so is_playing stays true until the last has died.
void Particles::stop() {
    emitting_ = false;
}

namespace {
// Steps the caller's generator state and turns its upper 24 bits into a float from 0 up to, but
// not including, 1.
float rand01(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
}
}  // namespace

void Particles::simulate(float dt, Vec3 origin, uint32_t& rng) {
    auto spawn = [&] {
        Particle p;
        p.pos = origin;
        float spread = preset.spread * 3.14159265f / 180.0f;
        // Directions are centred on straight up: a spread of 90 gives angles from 45 to 135
        // degrees, 360 the full circle.
        float a = 3.14159265f / 2 + (rand01(rng) - 0.5f) * spread;
        float sp = preset.speed * (0.5f + rand01(rng));
        p.vel = {std::cos(a) * sp, std::sin(a) * sp, 0};
        p.life = preset.lifetime * (0.7f + 0.6f * rand01(rng));
        p.spin = (rand01(rng) - 0.5f) * 360.0f;
        live.push_back(p);
    };
    if (emitting_) {
        if (pending_burst_) {
            for (int i = 0; i < preset.burst; ++i) spawn();
            pending_burst_ = false;
        }
        if (preset.rate > 0) {
            // The fraction carries over between steps: at rate 20 and dt 0.02 each step adds 0.4,
            // so the third reaches 1.2, spawns one and keeps 0.2.
            emit_acc_ += preset.rate * dt;
            while (emit_acc_ >= 1) {
                spawn();
                emit_acc_ -= 1;
            }
        }
        emit_t_ += dt;
        if (!preset.loop && emit_t_ >= std::max(preset.duration, 0.0f)) emitting_ = false;
    }
    // Particles spawned above are aged and moved in this same step.
    for (auto& p : live) {
        p.age += dt;
        p.vel.y += preset.gravity * dt;
        p.pos = p.pos + p.vel * dt;
    }
    std::erase_if(live, [](const Particle& p) { return p.age >= p.life; });
}

// --- AudioSource ----------------------------------------------------------------------------

void AudioSource::play() {
    playing_ = true;
    paused_ = false;
    t_ = 0;
    ++plays_;
    if (engine) {
        // Counted even without a backend: the engine compares this number before and after a
        // button's click to see whether the click made a sound.
        ++engine->sounds_started;
        std::string who = owner ? owner->name : std::string();
        engine->emit("sound", who + " " + clip);
        if (engine->audio_backend) engine->audio_backend->play(*this);
    }
}

void AudioSource::stop() {
    // A paused source still has playing_ set, so stopping it reaches the backend too.
    bool was = playing_;
    playing_ = false;
    paused_ = false;
    t_ = 0;
    if (was && engine && engine->audio_backend) engine->audio_backend->stop(*this);
}

void AudioSource::pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (engine && engine->audio_backend) engine->audio_backend->pause(*this);
}

void AudioSource::unpause() {
    if (!paused_) return;
    paused_ = false;
    if (engine && engine->audio_backend) engine->audio_backend->resume(*this);
}

void AudioSource::advance(float dt) {
    if (!playing_ || paused_) return;
    t_ += dt;
    // With an unknown length of 0 the source counts as playing until stop is called.
    if (!loop && length > 0 && t_ >= length) {
        playing_ = false;
        t_ = 0;
    }
}

}  // namespace sk
