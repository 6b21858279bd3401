// Two Snake & Ladder boards in one process, each in an engine of its own: the
// referee's kept fields, the die's turn and every throw stay with their board.
#include <gtest/gtest.h>

#include <memory>

#include "engine/Current.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "snakeladder/Dice.h"
#include "snakeladder/FollowThePath.h"
#include "snakeladder/GameControl.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// One board as the game opens it, with the players the menus would have written.
struct Board {
    std::unique_ptr<engine::Engine> eng = std::make_unique<engine::Engine>();
    engine::EventSystem* input = nullptr;

    Board(int players, uint64_t seed) {
        engine::Engine::Scope scope(*eng);
        scenes::RegisterAll();
        eng->GetRandom().Seed(seed);
        auto events = std::make_unique<engine::EventSystem>(*eng);
        events->SetScreenSize(540, 960);
        input = events.get();
        eng->SetInput(std::move(events));
        scenes::BuildGlobalState(*eng);
        GameControl::nofPlayers() = players;
        eng->LoadSceneNow("SnakeLadderPlayUI");
        eng->RunFrames(1, kFrame);
    }
    Dice& Die() const { return *engine::Current<Dice>::In(*eng); }
    GameControl::State& Referee() const { return eng->Kept<GameControl::State>(); }
    int Turn() const { return eng->Kept<Dice::Turn>().whosTurn; }

    // A tap on the die, then frames until that throw has been walked to its end.
    void Throw() {
        engine::Engine::Scope scope(*eng);
        const engine::Vector2 at =
            engine::Camera::Main()->WorldToScreenPoint(Die().GetObject().Position()).XY();
        input->PointerDown(at);
        eng->RunFrames(1, kFrame);
        input->PointerUp(at);
        eng->RunFrames(1, kFrame);
        for (int i = 0; i < 1200 && Die().Busy() && !Referee().gameOver; ++i) eng->RunFrames(1, kFrame);
    }
};

}  // namespace

TEST(TwoBoards, EachBoardKeepsItsPlayersTurnAndThrows) {
    Board three(3, 11);
    Board two(2, 11);  // made last: what unscoped code would reach
    EXPECT_EQ(three.Referee().nofPlayers, 3);
    EXPECT_EQ(two.Referee().nofPlayers, 2);
    {
        engine::Engine::Scope scope(*three.eng);
        EXPECT_EQ(GameControl::nofPlayers(), 3);
        EXPECT_EQ(Dice::Inst(), &three.Die());
    }
    EXPECT_EQ(GameControl::nofPlayers(), 2);

    // Throws on the first board move only its tokens and its turn.
    const int turnTwo = two.Turn();
    const int startTwo = two.Referee().player1StartWaypoint;
    const int rollsTwo = two.Die().RollsStarted();
    for (int i = 0; i < 4; ++i) three.Throw();
    EXPECT_EQ(three.Die().RollsStarted(), 4);
    EXPECT_GT(three.Referee().diceSideThrown, 0);
    EXPECT_EQ(two.Turn(), turnTwo);
    EXPECT_EQ(two.Referee().player1StartWaypoint, startTwo);
    EXPECT_EQ(two.Referee().diceSideThrown, 0);
    EXPECT_EQ(two.Die().RollsStarted(), rollsTwo);

    // The second board, seeded alike, throws what the first threw first.
    Board alone(2, 11);
    alone.Throw();
    two.Throw();
    EXPECT_EQ(two.Die().RollsStarted(), rollsTwo + 1);
    EXPECT_EQ(two.Referee().diceSideThrown, alone.Referee().diceSideThrown);
}
