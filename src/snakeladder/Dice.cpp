#include "snakeladder/Dice.h"

#include "app_state/GS.h"
#include "backends/audio/Audio.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "snakeladder/BoardRules.h"
#include "snakeladder/GameControl.h"

namespace {

const char* const kRollSequence = "StartRotating2D";
// The roll may end once its frame number passes a draw from this range, so a
// roll shows at least 51 frames and always ends by frame 100.
constexpr int kStopDrawLow = 50;
constexpr int kStopDrawHigh = 100;  // excluded

}  // namespace

void Dice::Awake() {
    RegisterSequence(kRollSequence, [this] { return StartRotating2D(); });
}

void Dice::Start() {
    engine::Current<Dice>::Set(*this);
    whosTurn() = 1;
    if (!rend) rend = GetObject().GetComponent<engine::Image>();
    if (rend && !diceSprites.empty()) rend->sprite = diceSprites[0];
}

void Dice::OnDestroy() {
    engine::Current<Dice>::Clear(*this);
}

void Dice::OnPointerDown(engine::PointerEvent&) {
    // The computer's die is not the player's to roll, nor to rattle.
    if (GameControl::IsComputerSeat(whosTurn()) && !GameControl::gameOver()) return;
    Tapped();
}

void Dice::ComputerTap() {
    Tapped();
}

void Dice::Tapped() {
    if (!GameControl::gameOver() && coroutineAllowed && !m_busy) {
        m_busy = true;
        m_rolling = true;
        ++m_rollsStarted;
        StartSequence(kRollSequence);
    }
    // Every tap rattles the die, on its own source; with sound off the source is muted,
    // as every sound of the game follows the switch.
    if (auto* sound = GetObject().GetComponent<engine::SoundSource>()) {
        sound->mute = GS::Inst() && !GS::Inst()->isSound;
        sound->Play();
    }
}

void Dice::Update() {
    // The throw is over once the roll has ended and the board has settled it:
    // no token walks any more (a snake or ladder is applied in the same frame
    // as the arrival) and a token at the finish has been declared the winner.
    if (m_busy && !m_rolling && GameControl::ThrowSettled()) m_busy = false;
}

engine::Sequence Dice::StartRotating2D() {
    float timer = 0;
    int frame = 0;
    breakRotate = false;
    while (true) {
        if (steps != -1) break;  // a result is still pending
        if (timer > changeRate && !diceRollSprites.empty()) {
            if (rend) rend->sprite = diceRollSprites[static_cast<size_t>(frame)];
            frame = (frame + 1) % static_cast<int>(diceRollSprites.size());
            timer = 0;
        }
        timer += engine::GameTime().deltaTime;
        if (frame > engine::Rng().Range(kStopDrawLow, kStopDrawHigh))
            ShowDiceResult(engine::Rng().Range(1, snakeladder::kDieFaces + 1));
        co_await engine::NextPhysicsStep();
        if (breakRotate) break;
    }
    m_rolling = false;
}

void Dice::ShowDiceResult(int result) {
    steps = result;
    if (rend && result >= 1 && result <= static_cast<int>(diceSprites.size()))
        rend->sprite = diceSprites[static_cast<size_t>(result - 1)];
    breakRotate = true;
    AfterStopDiceRotating(result);
}

void Dice::AfterStopDiceRotating(int randomDiceSide) {
    coroutineAllowed = false;
    GameControl::diceSideThrown() = randomDiceSide;
    const snakeladder::TurnOutcome turn =
        snakeladder::PassTurn(GameControl::nofPlayers(), whosTurn(), randomDiceSide);
    whosTurn() = turn.next;
    if (turn.mover != 0) GameControl::MovePlayer(turn.mover);
    coroutineAllowed = true;
}
