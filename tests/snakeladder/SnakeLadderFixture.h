#pragma once
// The real Snake & Ladder scenes, headless: the fixture builds the global
// state and a scene exactly as the game does, steps 1/60 s frames and taps
// through the same event system a window uses.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app_state/GS.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "snakeladder/ButtonControl.h"
#include "snakeladder/Dice.h"
#include "snakeladder/FollowThePath.h"
#include "snakeladder/GameControl.h"

class SnakeLadderTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    std::unique_ptr<engine::Engine> m_engine;
    engine::EventSystem* input = nullptr;
    GS* gs = nullptr;

    engine::Engine& E() { return *m_engine; }

    // A fresh engine with the global state and `scene` loaded; nofPlayers and
    // vsComputer as the menus would have left them.
    void Open(const std::string& scene, int players, uint64_t seed = 1, bool vsComputer = false) {
        m_engine.reset();
        m_engine = std::make_unique<engine::Engine>();
        scenes::RegisterAll();
        E().GetRandom().Seed(seed);
        auto events = std::make_unique<engine::EventSystem>(E());
        events->SetScreenSize(540, 960);
        input = events.get();
        E().SetInput(std::move(events));
        scenes::BuildGlobalState(E());
        gs = GS::Inst();
        GameControl::nofPlayers() = players;
        GameControl::vsComputer() = vsComputer;
        E().LoadSceneNow(scene);
        Frames(1);
    }
    void OpenBoard(int players, uint64_t seed = 1) { Open("SnakeLadderPlayUI", players, seed); }
    void OpenBoardVsComputer(int players, uint64_t seed = 1) {
        Open("SnakeLadderPlayUI", players, seed, true);
    }
    void Esc(int frames = 30) {
        input->Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
        Frames(frames);
    }

    void Frames(int n) { E().RunFrames(n, kFrame); }
    bool RunUntil(const std::function<bool()>& done, double limit = 20) {
        const double end = E().GetTime().time + limit;
        while (!done()) {
            if (E().GetTime().time > end) return false;
            E().Frame(kFrame);
        }
        return true;
    }

    Dice* die() const { return Dice::Inst(); }
    FollowThePath* Token(int p) const { return GameControl::Token(p); }
    engine::Vector3 Waypoint(int p, int index) const {
        return Token(p)->waypoints[static_cast<size_t>(index)]->Position();
    }
    // Float round trips through the board's scale leave a token within a hair of its square.
    bool IsOn(int p, int index) const {
        return engine::Vector3::Distance(Token(p)->GetObject().Position(), Waypoint(p, index)) < 1e-4f;
    }
    std::string WinnerText() const {
        engine::Object* w = m_engine->Find("WhoWinsText");
        auto* text = w ? w->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : std::string();
    }
    engine::Object* Find(const std::string& name) const { return m_engine->Find(name); }
    engine::Vector2 ScreenOf(const engine::Object& o) const {
        return engine::Camera::Main()->WorldToScreenPoint(o.Position()).XY();
    }

    // A press and release on an object, as a finger would.
    void Tap(const engine::Object& o) {
        const engine::Vector2 at = ScreenOf(o);
        input->PointerDown(at);
        Frames(1);
        input->PointerUp(at);
        Frames(1);
    }
    void TapDie() { Tap(die()->GetObject()); }
    // Taps the die and waits until the throw has been walked to its end.
    bool Throw() {
        TapDie();
        return RunUntil([this] { return !die()->Busy() || GameControl::gameOver(); });
    }

    // Puts player p's token at rest on waypoint `index`, as after a move that ended there.
    void Place(int p, int index) {
        FollowThePath* t = Token(p);
        t->GetObject().SetPosition(Waypoint(p, index));
        t->waypointIndex = index + 1;
        t->moveAllowed = false;
        GameControl::StartWaypoint(p) = index;
    }
};
