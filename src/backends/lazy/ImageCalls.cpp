// The SDL_image functions the game calls, forwarded to the library opened on
// first use (see LazyLibrary.h).
#include <SDL_image.h>

#include "backends/lazy/LazyLibrary.h"

CARROM_LAZY_CALL(Image, SDL_Surface*, IMG_LoadPNG_RW, (SDL_RWops * source), (source))
CARROM_LAZY_CALL(Image, SDL_Surface*, IMG_LoadJPG_RW, (SDL_RWops * source), (source))
