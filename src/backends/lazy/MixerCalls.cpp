// The SDL_mixer functions the game calls, forwarded to the library opened on
// first use (see LazyLibrary.h).
#include <SDL_mixer.h>

#include "backends/lazy/LazyLibrary.h"

// Each line defines a function under SDL_mixer's own name, so SoundSource's Mix_Volume or
// Mix_PlayChannel lands here and goes on to the real one. The address is looked up on the first
// call and kept in a static. A signature must match the header's, and a newly used function needs
// a line of its own. Mix_GetError needs none, being SDL's own SDL_GetError under another name.
CARROM_LAZY_CALL(Mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
                 (frequency, format, channels, chunksize))
CARROM_LAZY_CALL(Mixer, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
                 (frequency, format, channels))
CARROM_LAZY_CALL(Mixer, int, Mix_AllocateChannels, (int count), (count))
CARROM_LAZY_CALL(Mixer, Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * memory, Uint32 length), (memory, length))
CARROM_LAZY_CALL(Mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk))
CARROM_LAZY_CALL(Mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
                 (channel, chunk, loops))
CARROM_LAZY_CALL(Mixer, int, Mix_Volume, (int channel, int volume), (channel, volume))
CARROM_LAZY_CALL(Mixer, int, Mix_HaltChannel, (int channel), (channel))
CARROM_LAZY_CALL(Mixer, int, Mix_Playing, (int channel), (channel))
CARROM_LAZY_CALL(Mixer, void, Mix_CloseAudio, (void), ())
CARROM_LAZY_CALL(Mixer, void, Mix_SetPostMix,
                 (void (*mix_func)(void* udata, Uint8* stream, int len), void* arg), (mix_func, arg))
