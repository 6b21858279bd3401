#pragma once
// The controller of one carrom match: it holds the table's objects, takes the
// player's input, and carries out on the table what the match (carrom::Match,
// the one owner of the turn, the credits, the queen and the scores) decides.
// Everything of a match lives as long as the "Playing" scene.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "carrom/Match.h"
#include "carrom/MatchState.h"
#include "carrom/ShotResolution.h"
#include "carrom/SteadyAim.h"
#include "carrom/Table.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Handle.h"
#include "engine/Sequence.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class CornerPocket;
class Striker;
class Tokan;

class BoardScript : public engine::Component, private carrom::TableListener {
    // First, so the names below that read it are bound to a live match.
    carrom::Match m_match;

public:
    static BoardScript* Inst() { return engine::Current<BoardScript>::Get(); }

    // --- Scene data ---------------------------------------------------------
    engine::Camera* _maincam = nullptr;
    float speed = 0;  // force scale of the computer's shot
    engine::Slider* bottomSlider = nullptr;
    engine::Slider* topSlider = nullptr;
    Striker* striker = nullptr;
    engine::Object* TopStrikerParent = nullptr;
    engine::Object* BottomStrikerParent = nullptr;
    engine::Object* bottomRef = nullptr;
    engine::Object* topRef = nullptr;
    engine::Object* bottomKingRef = nullptr;
    engine::Object* topKingRef = nullptr;
    engine::Object* freeStylePointsRef = nullptr;
    engine::Object* WinnerPopup = nullptr;
    engine::Object* tokanContainer = nullptr;
    engine::Object* KingTokanObj = nullptr;
    engine::Object* kingGlowAnimObj = nullptr;
    engine::Text* player1NameText = nullptr;
    engine::Text* player2NameText = nullptr;
    std::vector<Tokan*> AllTokans;
    engine::Image* Player1Img = nullptr;
    engine::Image* Player2Img = nullptr;
    engine::Image* Player1TurnImg = nullptr;
    engine::Image* Player2TurnImg = nullptr;
    engine::LineRenderer* line = nullptr;
    engine::LineRenderer* secLine = nullptr;  // a second guide line, built hidden; nothing draws it yet
    engine::Object* LineTouchObj = nullptr;
    float multiplier[2] = {0, 0};  // launch speed at strength 0 and 1

    // --- The match, read under its own names ----------------------------------------
    // Every one is the match's value, written only through its operations.
    const carrom::Match& match() const { return m_match; }
    // The match's operations, for a harness or a test that stages a table.
    carrom::Match& match() { return m_match; }
    const int& First_Turn = m_match.State().First_Turn;
    const int& bottomCount = m_match.TrayCount(0);  // the trays' counts, as last tallied
    const int& topCount = m_match.TrayCount(1);
    const int& King_Winner_Index = m_match.State().King_Winner_Index;
    const bool& isCoverMove = m_match.State().isCoverMove;
    const int& shotsResolved = m_match.State().shotsResolved;
    const int (&foulsBySide)[2] = m_match.State().foulsBySide;  // resolutions that cost the side a penalty
    // Own-colour pieces (any colour in FreeStyle) dropped by the side's shots.
    const int (&pocketedBySide)[2] = m_match.State().pocketedBySide;
    // This shot's drops, and each side's credits oldest first, as the pieces' objects.
    std::vector<engine::Object*> currentTurnPoketTokans() const { return Objects(m_match.Drops()); }
    std::vector<engine::Object*> bottomTokanInPocket() const { return Objects(m_match.Credits(0)); }
    std::vector<engine::Object*> topTokanInPoket() const { return Objects(m_match.Credits(1)); }
    // The queen pocketed and waiting for her cover, or null.
    Tokan* King() const;
    // The piece's object for a table index, null for anything else.
    engine::Object* PieceObject(int piece) const;

    // --- Turn state -------------------------------------------------------------
    bool _isTurnStarted = false;
    bool _isDrag = false;
    bool _isPlayerTurn = false;
    bool _isSliderMoving = false;
    bool isAddedForce = false;
    bool isAdjust = false;
    bool _isUsingSlider = false;
    bool _isComputerTurn = false;
    float _prevStrikerVal = 0;
    float time = 20;  // a turn's length in seconds; the timer counts its ticks instead
    float reateTime = 0.05f;
    float decreaseDegree = 0.0025f;
    float _factor = 0.01f;
    bool _isChangeTurn = false;
    engine::Vector3 _firstTap;
    float _forceVal = 0;
    engine::Object* AlertPopup = nullptr;
    engine::Object* AlertBgPopup = nullptr;

    // Plays a computer side's turn (the side is its argument). The scene
    // builder binds it to the computer on the table; empty, a computer turn
    // waits (only a test leaves it so).
    std::function<void(int side)> robo;

    // --- A match against another computer (carrom/OnlineMatch binds these) -------
    // The other computer plays this side: nobody here moves its slider or aims,
    // and its turn waits for its shot (Shoot) or its time-out (PassTurnWithoutShot).
    std::function<bool(int side)> remotePlays;
    // Every shot as it is launched, by the side that shoots.
    std::function<void(int side, const carrom::ShotIntent& intent)> onShot;
    // A turn has been set up for `side` (turnsStarted counts it).
    std::function<void(int side)> onTurnBegun;
    // The side's clock ran out with everything at rest; false: the turn is not
    // passed here (the other computer's side decides its own time-out).
    std::function<bool(int side)> onTimeUp;
    bool RemotePlays(int side) const { return remotePlays && remotePlays(side); }
    // The ring's turn in whole degrees, or -1 to draw it: both computers of a match set it from the host's
    // seed.
    int ringAngle = -1;

    // --- The table ---------------------------------------------------------------------
    // Made by the scene builder once the striker, the pieces and the pockets are in place.
    void BuildTable(const std::vector<CornerPocket*>& pockets);
    carrom::Table& table() { return *m_table; }
    const carrom::Table& table() const { return *m_table; }
    // The match as it stands (turn, credits, queen, counts), as plain values.
    carrom::MatchState State() const;

    // --- What the table tells the board --------------------------------------
    // A piece or the queen went into a pocket: the board credits it by the rule
    // set (FreeStyle: to the side to play; otherwise by colour; the queen never)
    // and records it among this shot's drops.
    void OnPieceDropped(engine::Object* piece);
    // The striker, while it is being placed, began or stopped overlapping a piece.
    void OnStrikerOverlap(bool overlapping);

    // --- Shots -----------------------------------------------------------------
    // The one launch of the striker, for the player's release, the computer and
    // a peer: the striker is placed by the intent's slider on the baseline of
    // the side to play and goes. A voiced shot sounds (a person's flick); the
    // computer's is silent.
    void Shoot(const carrom::ShotIntent& intent, bool voiced);
    // The intent a pull of the striker makes as it stands now.
    carrom::ShotIntent PlayerIntent() const;
    // Lets the per-frame placement correction slide an overlapping striker clear.
    void CorrectPlacement();
    bool IsComputerTurn() const { return _isComputerTurn; }
    // The computer plays the top side against the player, both sides in a match to watch,
    // and the bottom side where the harness seats it there.
    bool ComputerPlays(int side) const;

    // --- Placement and aiming -----------------------------------------------
    void UpdateSlider(bool isBottom);
    void UpdateSliderManual(bool isBottom, bool isUsingSlider);
    void onSliderEvents(int index);
    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(engine::PointerEvent& e) override;
    void OnDrag(engine::PointerEvent& e) override;
    void OnEndDrag(engine::PointerEvent& e) override;
    // Turns the aim of the pull under way by `degrees` (anticlockwise > 0) on
    // top of the pointer's: fine aim from the keys or the wheel. A new pull
    // starts untured.
    void TurnAim(float degrees);
    float aimTurn = 0;  // degrees this pull has been turned by
    // A pop-up opened over the aim: it is dropped without a shot.
    void OnPointerCancel(engine::PointerEvent&) override { CancelAim(); }
    void CancelAim();
    static bool PointInsideSphere(engine::Vector3 point, engine::Vector3 center, float radius);

    // --- Turns and scores ------------------------------------------------------
    void ChangeTurn();
    engine::Sequence NextTurn();
    void TurnAnimation();
    static constexpr const char* kTurnTimer = "TurnAnimation";  // the two-player clock's repeating tick
    // The turn's clock, full again and running, for the side to play; or held.
    // An online turn's clock starts only once both tables have opened the turn.
    void StartTurnClock();
    void StopTurnClock();
    void TakeRoboTurn();
    int bottomPlayerPoint() const;
    int topPlayerPoint() const;
    // The trays' counts catch up with the credits and the score's views are told.
    void updateScore();
    // Calls `f` each time the score is tallied (the match began, a flight landed, a penalty was paid).
    void ListenToScore(std::function<void()> f) { m_scoreListeners.push_back(std::move(f)); }

    // --- Pocketing -------------------------------------------------------------
    engine::Sequence PayPenalty(int side, float delay);
    // A piece put back waits, then flies to the centre (or the free spot
    // nearest it) and lands there with its body.
    static constexpr float kReturnDelay = 0.5f;
    static constexpr float kReturnFlight = 0.5f;
    void tokanMoveCenterAnim(engine::Object* piece);
    void playPanelySound();

    // --- Match end, fouls and menu ------------------------------------------
    static constexpr int kInterstitialChance = 80;  // in 100, drawn as the winner pop-up opens
    // The winner pop-up is on screen this long before the match end's advert opens.
    static constexpr float kResultSecondsBeforeAdvert = 1.5f;
    static constexpr const char* kWinnerAdvert = "WinnerAdvert";  // the delayed call that opens it
    // Declares the winner once the tallied score reaches the target, no shot
    // is in progress and no penalty is still to be paid; the views are told
    // (ListenToWinner) and the winner pop-up opens.
    void displayWinner();
    // Calls `f(bottomWon)` each time the winner is declared (a later flight declares it again).
    void ListenToWinner(std::function<void(bool bottomWon)> f) { m_winnerListeners.push_back(std::move(f)); }
    void onPlayingBtnClick(const std::string& str);
    void showAlertPopup(bool value);
    void OnAlertPopupAnim(bool value);
    // Calls `f` as each penalty starts (the foul banner unfolds).
    void ListenToPenalty(std::function<void()> f) { m_penaltyListeners.push_back(std::move(f)); }

    // --- Engine callbacks ------------------------------------------------------
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    bool WantsFrames() const override { return Sweeping(); }
    void OnDestroy() override;

    // Gives the turn to the other side without a shot (a computer with nothing to aim at).
    void PassTurnWithoutShot();

    // The match as another table holds it, between turns: every piece where it
    // lies there (on the table with its speed and weight, or off it), the
    // credits (pieces by their index on the table), the queen's winner, a cover
    // due and the side to play. Flights and returns under way here stop where
    // they are. False, and nothing changed, when `from` is not a table of this
    // match (another number or kind of pieces, an index out of range).
    struct TakenState {
        int firstTurn = 0;
        int queenWinner = -1;
        bool coverPending = false;
        std::vector<int> bottomCredits, topCredits;
    };
    bool TakeTable(const carrom::Table& from, const TakenState& state, std::string* error);
    // The turn being set up is set up again, for First_Turn (counted once).
    void SetUpTurnAgain();

    // What the table's pictures follow (turn banner, toast): counted as they happen.
    int turnsStarted = 0;   // turns that have begun, the first one included
    int turnsTimedOut = 0;  // two-player turns the timer passed on

    // Introspection for the harness and tests.
    bool IsMatchOver() const;
    bool AnythingMoving() const;
    // The decisions of the last resolution (its foul's reason, the queen's
    // news), read by the table's hints when shotsResolved moves on.
    const rules::ShotOutcome& lastOutcome = m_match.LastOutcome();

private:
    // carrom::TableListener
    void OnPieceDropped(int piece, int pocket) override;
    void OnStrikerPocketed(int) override {}
    void OnTableAtRest() override { ChangeTurn(); }
    void SetShotLive(bool live);
    // A fresh match on this table, in the session's rule set.
    void BeginMatch();
    std::vector<engine::Object*> Objects(const std::vector<int>& pieces) const;
    bool IsCredited(const engine::Object* piece) const;
    // Pieces on their way back to the board land there now (a shot is about to start).
    void LandReturns();

    // Points the striker away from the pointer (turned by aimTurn) and sets
    // the strength by the pull, as a drag does.
    void AimAt(engine::Vector2 pointer);
    carrom::SteadyAim m_steady;
    engine::Vector2 m_aimPointer;  // the pointer the aim stands on

    std::unique_ptr<carrom::Table> m_table = std::make_unique<carrom::Table>();
    engine::Slider* SliderOf(int side) const { return side == 0 ? bottomSlider : topSlider; }
    // The striker sweeps along the baseline by itself: placement is blocked or being adjusted.
    bool Sweeping() const;
    void StartNextTurn();
    void EndTurnOnTime();
    void PassTurnOn();            // the turn to the other side; an uncovered queen back to the centre
    void ShowClocks();            // the turn bars show the match's clocks
    void HideAim(bool keepGlow);  // the ring, the line and its end; the glow as asked
    // Pieces left credited after the penalties of their shot took others back go to their tray.
    void SendSparedToTray();
    void ShowWinnerAdvert();
    double m_winnerShownAt = 0;  // game time the winner pop-up last opened
    std::vector<std::function<void()>> m_scoreListeners;
    std::vector<std::function<void(bool)>> m_winnerListeners;
    std::vector<std::function<void()>> m_penaltyListeners;
    int m_penaltiesPending = 0;  // PayPenalty sequences started and not yet paid
    bool m_winnerHeld = false;   // a winner was due while penalties were pending
    // Drops of the last resolution whose fate was a penalty (TakenBack, BothPay).
    // A penalty takes the side's newest credited piece, which in FreeStyle (or
    // with several drops of one side) need not be the drop that called for it.
    std::vector<engine::Object*> m_dueForPenalty;
};
