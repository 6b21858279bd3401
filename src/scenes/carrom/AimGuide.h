#pragma once
// The aim guide: while a player pulls the striker, where the shot goes first.
// A thin line from the striker to a faint outline of the striker where it
// would touch the first piece, pocket or cushion on its way (the table works
// that out: Table::Aim), and from there a short line for what happens next:
// the piece's way off along the line of centres, or the striker's bounce off
// the cushion. The same for whichever seat pulls; never during the computer's
// or a remote player's turn. The "Aim guide" setting (GS::isAimGuide) turns
// it off. It only reads the board and draws.
#include "carrom/AimPath.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/LineRenderer.h"

class BoardScript;

namespace scenes {

class AimGuide : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::LineRenderer* path = nullptr;    // striker to ghost
    engine::LineRenderer* onward = nullptr;  // from the touch on
    engine::Object* ghost = nullptr;         // the striker's outline at the touch
    float onwardLength = 0.75f;              // world units: a short hint, not a prediction of the run

    void Update() override;
    // What the guide shows now (tests): nothing when it is hidden.
    bool Showing() const { return m_showing; }
    const carrom::AimPath& Path() const { return m_path; }

private:
    void Hide();
    bool m_showing = false;
    carrom::AimPath m_path;
};

}  // namespace scenes
