#pragma once
// A headless match on the real "Playing" scene: the fixture builds the global
// state and the scene exactly as the game does, steps 1/60 s frames and feeds
// the pointer through the same event system a window uses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "backends/os/Preferences.h"
#include "backends/physics/Physics2D.h"
#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "scenes/GlobalState.h"
#include "scenes/SceneKit.h"
#include "scenes/Scenes.h"
#include "scenes/carrom/PlayingScene.h"
#include "scenes/carrom/TableViews.h"

// Sets the match as `edit` leaves its state, through the match's own Restore
// (a test stages a table as a saved match would be taken up).
template <class Edit>
::testing::AssertionResult StageMatch(BoardScript& bs, Edit edit) {
    carrom::MatchState s = bs.State();
    edit(s);
    std::string error;
    if (bs.match().Restore(s, &error)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the staged match was refused: " << error;
}

// Builds the global state and the match in `eng`, as the dashboard would.
inline BoardScript* OpenMatchIn(engine::Engine& eng, GameMode mode, bool vsComputer, uint64_t seed,
                                const std::function<void(GS&)>& beforeLoad = {}) {
    scenes::RegisterAll();
    eng.GetRandom().Seed(seed);
    auto events = std::make_unique<engine::EventSystem>(eng);
    events->SetScreenSize(540, 960);
    eng.SetInput(std::move(events));
    scenes::BuildGlobalState(eng);
    PrepareMatch(*GS::Inst(), mode, vsComputer);
    if (beforeLoad) beforeLoad(*GS::Inst());
    eng.LoadSceneNow("Playing");
    eng.RunFrames(1, 1.0 / 60.0);
    return BoardScript::Inst();
}

class PlayingTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    std::unique_ptr<engine::Engine> m_engine;
    engine::EventSystem* input = nullptr;
    GS* gs = nullptr;
    BoardScript* bs = nullptr;

    // The first match's hint lies over the table and takes Esc; tests that
    // are not about it open their matches as a returning player would.
    bool hintOnOpen = false;

    engine::Engine& E() { return *m_engine; }

    // A `beforeLoad` for a match to watch: the computer at both seats, named as the app names them.
    static void Watch(GS& g) {
        g.isDemo = true;
        NameSeats(g, true);
    }

    // Builds the match on a fresh engine (a second call starts over); `beforeLoad`
    // may change GS as the dashboard would.
    void Open(GameMode mode, bool vsComputer = false, uint64_t seed = 1,
              const std::function<void(GS&)>& beforeLoad = {}) {
        m_engine.reset();
        m_engine = std::make_unique<engine::Engine>();
        if (!hintOnOpen)
            engine::Preferences::Instance().SetInt(scenes::TurnCue::kHintKey, 1);  // this process only
        bs = OpenMatchIn(E(), mode, vsComputer, seed, beforeLoad);
        gs = GS::Inst();
        input = engine::EventSystem::Current();
    }

    void Frames(int n) { E().RunFrames(n, kFrame); }
    void Seconds(double s) { E().RunSeconds(s, kFrame); }
    // Steps until the condition holds; false after `limit` simulated seconds.
    bool RunUntil(const std::function<bool()>& done, double limit = 10) {
        double end = E().GetTime().time + limit;
        while (!done()) {
            if (E().GetTime().time > end) return false;
            E().Frame(kFrame);
        }
        return true;
    }
    bool WaitForPlayerTurn() {
        return RunUntil([this] { return bs->_isPlayerTurn && bs->_isTurnStarted && !bs->_isDrag; });
    }
    bool WaitForRest(double limit = 20) {
        return RunUntil([this] { return !bs->isAddedForce && !bs->AnythingMoving(); }, limit);
    }

    Striker* striker() const { return bs->striker; }
    engine::Camera* cam() const { return engine::Camera::Main(); }
    engine::Vector2 Screen(engine::Vector3 world) const { return cam()->WorldToScreenPoint(world).XY(); }
    float PixelsPerUnit() const { return (Screen({0, 1, 0}) - Screen({0, 0, 0})).Length(); }
    engine::Vector3 StrikerPos() const { return striker()->GetObject().Position(); }

    // A press on the striker and a pull `pull` world units against `direction`,
    // held there: the drag is live until Release.
    void BeginPull(engine::Vector2 direction, float pull, bool pressOnStriker = true) {
        engine::Vector2 press =
            pressOnStriker ? Screen(StrikerPos()) : Screen(StrikerPos() + engine::Vector3{1.2f, 0.8f, 0});
        // The drag begins once the pointer has moved past the threshold; strength counts from there.
        engine::Vector2 back = -direction.Normalized();
        engine::Vector2 begin = press + back * (input->dragThreshold + 1);
        engine::Vector2 to = begin + back * (pull * PixelsPerUnit());
        input->PointerDown(press);
        Frames(1);
        input->PointerMove(begin);
        Frames(1);
        for (int i = 1; i <= 6; ++i) {
            input->PointerMove(begin + (to - begin) * (static_cast<float>(i) / 6));
            Frames(1);
        }
        m_pointer = to;
    }
    void Release() {
        input->PointerUp(m_pointer);
        Frames(1);
    }
    // A press on the striker, a pull `pull` world units against `direction`, a release.
    void Pull(engine::Vector2 direction, float pull, bool pressOnStriker = true) {
        BeginPull(direction, pull, pressOnStriker);
        Release();
    }

    // --- Staging a table -------------------------------------------------------
    // Hands the turn to `side` as a resolution would, and waits until it is set
    // up (or, on a table where a side has already won, until the set-up declined).
    void GiveTurnTo(int side) {
        bs->StopSequence("NextTurn");
        bs->_isChangeTurn = true;  // as a resolution hands the turn over
        ASSERT_NO_FATAL_FAILURE(SetTurn(side));
        bs->StartSequence(bs->NextTurn(), "NextTurn");
        bool setUp = RunUntil([this] { return !bs->_isChangeTurn; }, 1);
        ASSERT_TRUE(setUp || bs->IsMatchOver()) << "the turn was not set up";
    }
    // Puts the named pieces in the side's tray, credited as if pocketed in earlier shots.
    void CreditToTray(int side, const std::vector<std::string>& names) {
        engine::Object* tray = side == 0 ? bs->bottomRef : bs->topRef;
        for (const std::string& n : names) {
            Tokan* t = Piece(n);
            ASSERT_NE(t, nullptr) << n;
            t->tokanInPoket();
            t->GetObject().SetPosition(tray->Position());
            t->GetObject().SetLocalScale({0.9f, 0.9f, 0.9f});
            ASSERT_NO_FATAL_FAILURE(Credit(side, t));
        }
        bs->updateScore();
    }
    // The foul banner's view.
    scenes::FoulBanner* Foul() { return bs->GetObject().GetComponent<scenes::FoulBanner>(); }
    // The winner pop-up's message, and the confetti that celebrates a win.
    std::string WonText() {
        const auto* view = E().FindComponent<scenes::WinnerMessage>();
        return view && view->wonText ? view->wonText->text : "(no winner message)";
    }
    engine::ParticleBurst* Confetti() {
        auto* view = E().FindComponent<scenes::WinnerMessage>();
        return view ? view->_winParticles : nullptr;
    }
    // What the side's seat shows as its score.
    std::string ScoreOf(int side) {
        const engine::Text* text = scenes::ScoreText::Of(E(), side);
        return text ? text->text : "(no score text)";
    }
    // The side to play, as if the turn had passed to it.
    void SetTurn(int side) {
        ASSERT_TRUE(StageMatch(*bs, [side](carrom::MatchState& s) { s.First_Turn = side; }));
    }
    // Credits the piece to the side's tray, as if won in an earlier shot.
    void Credit(int side, Tokan* t) {
        ASSERT_TRUE(
            StageMatch(*bs, [&](carrom::MatchState& s) { s.credits[side].push_back(t->tableIndex); }));
    }
    // "White1".."White9" (side 0's colour) or "Black1".."Black9", first to last.
    static std::vector<std::string> Coins(const std::string& colour, int first, int last) {
        std::vector<std::string> out;
        for (int i = first; i <= last; ++i) out.push_back(colour + std::to_string(i));
        return out;
    }

    Tokan* Piece(const std::string& name) const {
        for (Tokan* t : bs->AllTokans)
            if (t->GetObject().name == name) return t;
        return nullptr;
    }
    // Moves every piece off the table (kept in play, parked in a corner of the
    // frame far from any line) except those named.
    void ClearTableExcept(std::initializer_list<std::string> keep = {}) {
        int parked = 0;
        for (Tokan* t : bs->AllTokans) {
            bool kept = false;
            for (auto& k : keep) kept = kept || t->GetObject().name == k;
            if (kept) continue;
            // Off the screen beside the board, outside the borders: nothing reaches them
            // there and no screenshot shows them.
            t->GetObject().SetPosition({-6.0f, -4.6f + 0.24f * static_cast<float>(parked++), 0});
        }
    }
    // Puts a piece down at rest.
    void Place(Tokan* t, engine::Vector2 world) {
        t->GetObject().SetPosition({world.x, world.y, 0});
        if (t->rg) t->rg->SetVelocity({0, 0});
    }
    engine::Vector2 BoardCentre() const { return bs->GetObject().Position().XY(); }

private:
    engine::Vector2 m_pointer;  // where a held pull is
};
