#pragma once
// The die: the only input of a Snake & Ladder game. A tap starts a roll that
// tumbles through its frames and stops at a random moment on a random face;
// the result goes to the board, the turn passes (a six throws again) and the
// thrower's token walks.
//
// A tap is refused while a roll runs or a token still walks: the board tells
// a finished walk from the number last thrown, so each throw must be walked
// to its end (and its snake or ladder applied) before the next one comes.
// On a computer's seat only the computer's own tap rolls (ComputerRoller).
#include <vector>

#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Engine.h"
#include "engine/Sequence.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

class Dice : public engine::Component {
public:
    static Dice* Inst() { return engine::Current<Dice>::Get(); }
    // The player whose throw comes next, 1..4: kept by the running engine, so
    // it outlives a reload of the board.
    struct Turn {
        int whosTurn = 1;
    };
    static int& whosTurn() { return engine::Engine::Current().Kept<Turn>().whosTurn; }

    // Scene data.
    engine::Image* rend = nullptr;                   // the die's picture; the die object's own at start
    float changeRate = 0.015f;                       // seconds between two roll frames
    std::vector<engine::SpritePtr> diceSprites;      // the face for result n is entry n - 1
    std::vector<engine::SpritePtr> diceRollSprites;  // roll frames, shown in a loop

    bool coroutineAllowed = true;
    int steps = -1;  // the result being handled; -1 when none is pending
    bool breakRotate = false;

    // True from a tap that started a roll until that throw has been walked to
    // its end; taps in between are refused.
    bool Busy() const { return m_busy; }
    // How many rolls have started since the scene began (for tests and the harness).
    int RollsStarted() const { return m_rollsStarted; }

    void ShowDiceResult(int steps);
    // The computer's own tap on its turn; a finger's tap then is refused, so
    // nobody rolls for the computer.
    void ComputerTap();

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(engine::PointerEvent& e) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Sequence StartRotating2D();
    void AfterStopDiceRotating(int randomDiceSide);
    void Tapped();

    bool m_busy = false;
    bool m_rolling = false;
    int m_rollsStarted = 0;
};
