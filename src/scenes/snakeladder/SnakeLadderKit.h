#pragma once
// What the two Snake & Ladder scenes share: the board's layout in canvas
// units, the die's rattle, the busy overlay's spinner and the pop-up card.
#include <string>

#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/Text.h"

namespace scenes::snakeladder {

// The board picture: 1000 units square, a 20-unit frame round ten rows of
// 96-unit squares; square 1 is bottom-left and the rows run back and forth.
constexpr float kBoardSize = 1000;
constexpr float kBoardFrame = 20;
constexpr float kSquare = 96;
constexpr float kBoardY = 190;  // the board's centre on the canvas
constexpr int kSquares = 100;

// The centre of square n (1..100), or of the start pad for 0, in the board's own units.
engine::Vector2 SquareCentre(int n);
// Where player p's token stands on a square: a little off the centre, so four
// tokens on one square all stay visible.
engine::Vector2 TokenOffset(int player);

// A dry rattle of a die rolling in a cup: ~0.9 s of clicks that slow down.
engine::AudioClipPtr DiceRattle();

// Keeps one object shown exactly while another is: the winner banner behind
// the winner text, which the referee alone shows and hides.
class ShowWith : public engine::Component {
public:
    void Bind(engine::Object* leader, engine::Object* follower);
    void Start() override { Follow(); }
    void Update() override { Follow(); }

private:
    void Follow();
    engine::Ref<engine::Object> m_leader, m_follower;
};

// Shows an object only while the game is on: the die's "tap to roll" hint,
// which has nothing to say once a token has won.
class WhilePlaying : public engine::Component {
public:
    void Bind(engine::Object* shown) { m_shown.Reset(shown); }
    void Update() override;

private:
    engine::Ref<engine::Object> m_shown;
};

// The line under the die says who throws: a tap for the players, a wait for
// the computer's own throw.
class TurnHint : public engine::Component {
public:
    void Bind(engine::Text* text, std::string human, std::string computer);
    void Update() override;

private:
    engine::Ref<engine::Text> m_text;
    std::string m_human, m_computer;
};

// Turns its object steadily: the busy overlay's spinner.
class Spin : public engine::Component {
public:
    float degreesPerSecond = -240;
    void Update() override;

private:
    float m_angle = 0;
};

}  // namespace scenes::snakeladder
