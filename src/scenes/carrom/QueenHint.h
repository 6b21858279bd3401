#pragma once
// The queen explained on the table. When she drops, a card says what her
// cover asks for (one of the shooter's own pieces; in FreeStyle any piece)
// and stays until that next shot goes; when it is resolved the card says
// whether she was covered or went back to the centre. It reads the board's
// last resolution and never changes it, and takes no touches.
#include <string>

#include "carrom/ShotResolution.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Text.h"
#include "ids/GameMode.h"

class BoardScript;

namespace scenes {

class QueenHint : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Object* card = nullptr;  // scaled in and out
    engine::Text* text = nullptr;
    float newsSeconds = 2.5f;  // how long "covered" or "back to the centre" stays

    // The card's words for a resolution's news about the queen; empty when
    // there is nothing to say. The request speaks to the player who shot, or
    // of the computer when it was the computer's shot.
    static std::string Words(rules::QueenNews news, GameMode mode, bool computerShot = false);
    void Start() override;
    void Update() override;

private:
    void Open(const std::string& words);
    void Close();
    int m_resolutionsSeen = 0;
    bool m_asksForCover = false;  // open until the covering shot is taken
    float m_newsLeft = 0;
};

}  // namespace scenes
