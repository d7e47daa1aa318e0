#pragma once
// The few calls of SDL_mixer the game's sound makes. On the desktop the library is loaded when
// the sound device opens, not with the program (late_library.hpp): it and its codecs (some
// forty libraries) would otherwise be loaded before the first picture. Until it is loaded, and
// where it cannot be, every call does nothing and answers as the mixer does with no device
// open. The page links the mixer and calls it directly.

#include <SDL2/SDL_mixer.h>

#include <string>

namespace sk::mix {

/// Loads the mixer (once; later calls give the first answer); false with the reason when the
/// library or one of its calls is not there.
bool load(std::string& why);
/// The library load() opens, by its soname (tests name one that is not there), giving the
/// one named before; it is tried afresh at the next load.
std::string use_library(const std::string& soname);

int OpenAudio(int frequency, Uint16 format, int channels, int chunksize);
int Init(int flags);
int AllocateChannels(int n);
void CloseAudio();
void Quit();
Mix_Chunk* LoadWAV(const char* file);
Mix_Music* LoadMUS(const char* file);
void FreeChunk(Mix_Chunk* chunk);
void FreeMusic(Mix_Music* music);
int PlayChannel(int channel, Mix_Chunk* chunk, int loops);
int PlayMusic(Mix_Music* music, int loops);
int HaltChannel(int channel);
int HaltMusic();
void Pause(int channel);
void PauseMusic();
void Resume(int channel);
void ResumeMusic();
int Paused(int channel);
int PausedMusic();
int Playing(int channel);
int PlayingMusic();
int Volume(int channel, int volume);
int VolumeMusic(int volume);

}  // namespace sk::mix
