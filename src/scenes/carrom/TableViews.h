#pragma once
// What the match shows a player around the rules: the pieces each side has
// won lying in its tray, the turn banner and the time-out toast, the colour
// each side plays, the first-match hint, the winner pop-up's score line, and
// the small effects of a shot (the striker's trail, a drop's points rising
// over its pocket, a flash on hard hits). Each view only reads the board's
// state and draws; none of them changes the physics or the rules.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleBurst.h"
#include "engine/ui/Text.h"

class BoardScript;

namespace scenes {

// The pieces a side has won, laid side by side in its tray above the tray
// picture: one icon per credited piece once its flight has landed, in the
// order they were won; a piece taken back by a penalty leaves. The queen's
// tray shows the queen once the side has won it.
class TrayView : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    int side = 0;        // 0 bottom, 1 top
    bool queen = false;  // the queen's tray
    float pitch = 44;    // canvas units from one icon's centre to the next
    float iconSize = 40;

    // Lays the icons out each frame while something draws them; a headless
    // run leaves them be.
    void Update() override;
    // The icons shown now, left to right, laid out first (tests).
    std::vector<engine::Image*> Icons();

private:
    void Lay();
    engine::Image* IconAt(size_t i);
    std::vector<engine::Ref<engine::Image>> m_icons;
    std::vector<engine::Object*> m_shown;  // this frame's, kept for its storage
};

// Turn cues: a banner when a turn begins ("YOUR TURN", or whose turn), a
// toast when the two-player timer passes a turn on, and on a player's very
// first match a hint of the three gestures, shown once and remembered.
class TurnCue : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Object* banner = nullptr;  // scaled in and out
    engine::Text* bannerText = nullptr;
    engine::Object* toast = nullptr;
    engine::Text* toastText = nullptr;
    // Lies over the table without holding its input; closes at the first
    // shot, on its button, on Esc or after hintSeconds.
    engine::Object* hint = nullptr;
    float hintSeconds = 12;
    float bannerSeconds = 1.1f;
    float toastSeconds = 1.8f;
    static constexpr const char* kHintKey = "gestureHint";  // preference: 1 once shown

    // The banner's words for the side about to play.
    static std::string BannerText(const std::string& name, bool vsComputer, int side);
    void Start() override;
    void Update() override;
    void CloseHint();

private:
    void ShowBanner();
    void ShowToast(const std::string& text);
    void MaybeShowHint();
    int m_turnsSeen = 0, m_timeoutsSeen = 0;
    float m_bannerLeft = 0, m_toastLeft = 0, m_hintLeft = 0;
};

// The session's skins on the table as the match starts: the chosen piece set
// (the light pieces, and the dark pieces and the queen of the same set), the
// striker (on the table and on the sliders' handles) and the board.
class TableSkin : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    std::vector<engine::Image*> MyPieces;  // the light pieces
    std::vector<engine::Image*> Strikers;  // every picture of the striker
    engine::Image* BoardImage = nullptr;
    void Start() override;
};

// A seat's score: the pieces in its tray, or in FreeStyle its points towards
// the target ("<size=20>70</size>/120"). Written each time the board tallies
// the score, so it reads what the trays hold once their flights have landed.
class ScoreText : public engine::Component {
public:
    static constexpr const char* kSeat[2] = {"Player1", "Player2"};  // the seats' objects
    static constexpr const char* kScore = "Score";                   // the text's object in a seat
    engine::Ref<BoardScript> board;
    engine::Text* text = nullptr;
    int side = 0;

    static std::string Line(bool freeStyle, int count, int points, int target);
    // The side's score text in a Playing scene, or null.
    static engine::Text* Of(const engine::Engine& eng, int side);
    void Awake() override;

private:
    void Refresh();
};

// The marker beside each seat's name: the colour the side plays (the bottom
// side light, the top side dark); in FreeStyle both colours score for both,
// and the score shows the points towards the target instead.
class SeatColour : public engine::Component {
public:
    engine::Image* marker = nullptr;
    int side = 0;
    void Start() override;
};

// Fills the winner pop-up's score line and rule set when it opens, picks the
// picture (a trophy for a win, a consolation for a loss to the computer) and
// turns the glow behind a win.
class WinnerSummary : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Text* scoreText = nullptr;
    engine::Text* ruleText = nullptr;
    engine::Image* picture = nullptr;
    engine::Object* rays = nullptr;
    engine::SpritePtr winPicture, lossPicture;
    static std::string ScoreLine(const std::string& bottomName, const std::string& topName, int bottom,
                                 int top);
    static std::string RuleLine(int mode, int target);
    void OnEnable() override;
};

// The winner pop-up's message and the confetti, each time the board declares
// the winner: against the computer the message speaks to the player
// ("CONGRATULATIONS YOU WON", "Oooppss! YOU LOSE", confetti only for a win);
// a match between two players, or one to watch, names its winner.
class WinnerMessage : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Text* wonText = nullptr;
    engine::ParticleBurst* _winParticles = nullptr;

    static std::string Message(bool speaksToPlayer, bool bottomWon, const std::string& winnerName);
    void Awake() override;

private:
    void Declare(bool bottomWon);
};

// The foul banner: it unfolds, with the foul's sound, as each penalty starts
// (from flat if it was still unfolding) and folds away a second after the last.
class FoulBanner : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Object* FoulObj = nullptr;  // the banner, hidden while folded
    float seconds = 1.0f;               // unfolded after the last penalty started
    static constexpr const char* kHide = "HideFoul";

    void Awake() override;
    void showFoul(bool value);
    void HideFoul() { showFoul(false); }
};

// A drop's feedback: a ring of sparks at the pocket and its points ("+1",
// "+20", "+50") rising and fading over it.
class PocketFx : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::ParticleBurst* sparks = nullptr;  // moved to each drop
    engine::Object* layer = nullptr;          // where the rising points live
    static std::string PointsText(int mode, const std::string& tag);
    void Update() override;

private:
    std::vector<engine::Object*> m_seen;  // this shot's drops already shown
};

// A short fading trail behind the striker while it runs fast, and a flash
// where it hits a piece hard.
class StrikerTrail : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Object* layer = nullptr;  // the trail's dots, in board space
    engine::SpritePtr dot;
    int length = 10;
    float minSpeed = 6;  // world units per second
    // Places the dots while something draws them; the points are kept by the
    // step either way, so a renderer installed later shows the trail at once.
    void Update() override;
    void FixedUpdate() override;

private:
    std::vector<engine::Ref<engine::Image>> m_dots;
    std::vector<engine::Vector3> m_points;  // newest last
};

// A bright puff at a hard contact, fading over a few frames.
class HitFlash : public engine::Component {
public:
    float minSpeed = 12;  // world units per second of the striker at the contact
    engine::Object* flash = nullptr;
    void OnCollisionEnter2D(const engine::Collision2D& c) override;
    void Update() override;

private:
    float m_left = 0;
};

}  // namespace scenes
