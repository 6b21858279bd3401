#pragma once
// The game's sounds, made in code at start-up (no sample files): 44.1 kHz mono
// clips, peaks at about -3 dBFS, soft edges so nothing clicks on start or stop.
#include <string>
#include <vector>

#include "platform/audio/Audio.h"

namespace scenes {

// Indices into SoundBank::clips; the numbering is what the game's sources use.
enum SoundClip {
    kButtonTap = 0,        // a short soft wooden click
    kStrikerShot = 1,      // a flick: sharp transient and a short thud
    kUnusedClick = 2,      // quiet; keeps the numbering
    kStrikerPocketed = 3,  // a hollow drop into the net
    kStrikerHitsPiece = 4,
    kMatchWon = 5,      // a bright fanfare, ~1.5 s
    kPopUpOpens = 6,    // rising
    kPopUpCloses = 7,   // falling
    kPieceReturns = 8,  // slides back to the centre, ends in a light tap
    kQueenWon = 9,      // bell tones
    kFoul = 10,         // two descending tones
    kClipCount = 11
};
enum BorderClip { kStrikerHitsBorder = 0, kPieceHitsBorder = 1 };
enum TokanClip { kPieceHitsPiece = 0, kPiecePocketed = 1 };

struct SoundBank {
    std::vector<engine::AudioClipPtr> clips;        // by SoundClip
    std::vector<engine::AudioClipPtr> borderClips;  // by BorderClip
    std::vector<engine::AudioClipPtr> tokanClips;   // by TokanClip
};

// The bank of this process, synthesised on first use.
SoundBank& Sounds();
// A fresh synthesis; the same samples every time (the noise has fixed seeds).
SoundBank BuildSoundBank();
// Every clip as <folder>/<clip name>.wav, for listening and checking with
// audio tools. False when a file cannot be written.
bool WriteSoundBankWavs(const SoundBank& bank, const std::string& folder);

}  // namespace scenes
