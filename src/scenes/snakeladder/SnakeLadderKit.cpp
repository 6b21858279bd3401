/*
 * Turns square and player numbers into board positions, synthesises the die's sound, and runs the
 * small per-frame components of the scenes. ShowWith, WhilePlaying and TurnHint reach their
 * targets through Refs, do nothing when one is gone, and write only when the wanted state differs
 * from the current one. Spin turns its own object on every update.
 */
#include "scenes/snakeladder/SnakeLadderKit.h"

#include <cmath>
#include <memory>
#include <utility>

#include "snakeladder/Dice.h"
#include "snakeladder/GameControl.h"

namespace scenes::snakeladder {

engine::Vector2 SquareCentre(int n) {
    const float half = kBoardSize / 2 - kBoardFrame;       // the grid's half width
    if (n <= 0) return {-half + kSquare / 2, -half - 62};  // the start pad below square 1
    const int row = (n - 1) / 10;
    const int k = (n - 1) % 10;
    // Odd rows run right to left. Square 10 is row 0, column 9; square 11 is row 1 with k = 0, so
    // column 9 again, right above it at (432, -336).
    const int column = row % 2 == 0 ? k : 9 - k;
    return {-half + kSquare * (static_cast<float>(column) + 0.5f),
            -half + kSquare * (static_cast<float>(row) + 0.5f)};
}

engine::Vector2 TokenOffset(int player) {
    constexpr float dx = 20, dy = 17;
    switch (player) {
        case 1:
            return {-dx, dy};
        case 2:
            return {dx, dy};
        case 3:
            return {-dx, -dy};
        default:
            return {dx, -dy};
    }
}

engine::AudioClipPtr DiceRattle() {
    // Synthesised on the first call and shared by later ones; the fixed noise seed gives the same
    // rattle on each run.
    static engine::AudioClipPtr clip = [] {
        auto c = std::make_shared<engine::AudioClip>();
        c->name = "dice_rattle";
        constexpr int kRate = 44100;
        constexpr double kLength = 0.95;
        std::vector<float> s(static_cast<size_t>(kLength * kRate), 0.0f);
        uint32_t noise = 0x9e3779b9u;
        auto next = [&noise] {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            return static_cast<float>((noise >> 8) * (2.0 / 16777216.0) - 1.0);
        };
        // Clicks of the die against the cup and the table, closer together as it
        // tumbles, then a last settling knock.
        double t = 0.01, gap = 0.045;
        int i = 0;
        while (t < kLength - 0.12) {
            const double freq = 1900 + 1400 * std::fabs(std::sin(i * 2.3));
            const double level = 0.55 + 0.45 * std::fabs(std::cos(i * 1.7));
            const size_t at = static_cast<size_t>(t * kRate);
            // A click lasts 0.03 s, or 1323 samples, by which time its envelope is down to about
            // 0.001; the second test stops it at the buffer's end.
            for (size_t j = 0; j < static_cast<size_t>(0.03 * kRate) && at + j < s.size(); ++j) {
                const double u = static_cast<double>(j) / kRate;
                const double env = std::exp(-u / 0.0045);
                s[at + j] += static_cast<float>(
                    level * env * (0.6 * std::sin(2 * 3.14159265358979 * freq * u) + 0.4 * next()));
            }
            // The gap grows by 5% a click and is varied by a factor between 0.7 and 1.3, so the
            // clicks thin out unevenly.
            t += gap * (0.7 + 0.6 * std::fabs(std::sin(i * 0.77)));
            gap *= 1.05;
            ++i;
        }
        const size_t knock = static_cast<size_t>((kLength - 0.1) * kRate);
        for (size_t j = 0; knock + j < s.size(); ++j) {
            const double u = static_cast<double>(j) / kRate;
            s[knock + j] +=
                static_cast<float>(0.9 * std::exp(-u / 0.012) * std::sin(2 * 3.14159265358979 * 420 * u));
        }
        // Starts just above zero so that the gain's division holds for a silent buffer too. After
        // scaling, the loudest sample is near 22937, within int16_t's range.
        float peak = 1e-6f;
        for (float v : s) peak = std::max(peak, std::fabs(v));
        c->sampleRate = kRate;
        c->samples.reserve(s.size());
        const float gain = 0.7f * 32767.0f / peak;  // about -3 dBFS
        for (float v : s) c->samples.push_back(static_cast<int16_t>(std::lround(v * gain)));
        return engine::AudioClipPtr(c);
    }();
    return clip;
}

void ShowWith::Bind(engine::Object* leader, engine::Object* follower) {
    m_leader.Reset(leader);
    m_follower.Reset(follower);
}

void ShowWith::Follow() {
    engine::Object* leader = m_leader.Get();
    engine::Object* follower = m_follower.Get();
    if (leader && follower && follower->ActiveSelf() != leader->ActiveSelf())
        follower->SetActive(leader->ActiveSelf());
}

void WhilePlaying::Update() {
    engine::Object* shown = m_shown.Get();
    // Equal flags are the mismatch: shown though the game is over, or hidden though it is on.
    if (shown && shown->ActiveSelf() == GameControl::gameOver()) shown->SetActive(!GameControl::gameOver());
}

void TurnHint::Bind(engine::Text* text, std::string human, std::string computer) {
    m_text.Reset(text);
    m_human = std::move(human);
    m_computer = std::move(computer);
}

void TurnHint::Update() {
    engine::Text* t = m_text.Get();
    if (!t) return;
    const std::string& want = GameControl::IsComputerSeat(Dice::whosTurn()) ? m_computer : m_human;
    if (t->text != want) t->text = want;
}

void Spin::Update() {
    // The fmod keeps the angle within one turn, so it can't grow and lose float precision. At -240
    // degrees a second a turn takes 1.5 s.
    m_angle = std::fmod(m_angle + degreesPerSecond * engine::GameTime().unscaledDeltaTime, 360.0f);
    GetObject().SetLocalAngle(m_angle);
}

}  // namespace scenes::snakeladder
