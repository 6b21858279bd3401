#pragma once
// While a pull is too weak to shoot (below ShotIntent::kCancelStrength) the
// strength pointer turns grey and a small "release to cancel" shows beside
// the striker, so a player knows before letting go that nothing will fire.
// It only reads the board and draws.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

class BoardScript;

namespace scenes {

class CancelCue : public engine::Component {
public:
    static constexpr const char* kText = "release to cancel";

    engine::Ref<BoardScript> board;
    engine::Image* pointer = nullptr;  // the striker's strength pointer
    engine::SpritePtr live, off;       // its pictures: a pull that shoots, one that does not
    engine::Object* label = nullptr;   // the words, on the board
    // World units from the striker's centre to the words' centre: half the
    // words' width and the aim ring's at its widest below the threshold.
    float gap = 1.3f;

    void Update() override;
    bool Showing() const { return m_showing; }

private:
    bool m_showing = false;
};

}  // namespace scenes
