#pragma once
// The statistics page, a copy of GS's template opened from the settings: the
// player's record (Statistics) laid out as a table of matches won and played
// by rule set and opponent, with the longest run of wins, the pieces pocketed
// and the fastest win. It shows the record as it stands when it opens, slides
// in like the settings and is destroyed once it has slid out.
#include <array>

#include "app_state/Statistics.h"
#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"

class StatisticsPage : public engine::Component {
public:
    static StatisticsPage* Inst() { return engine::Current<StatisticsPage>::Get(); }

    // --- Template data --------------------------------------------------------
    engine::SoundSource* _popupSFX = nullptr;
    engine::Object* popup = nullptr;  // the panel that slides
    // "won / played" by rule set (GameMode value) and opponent (0 computer, 1 two players).
    std::array<std::array<engine::Text*, Statistics::kOpponents>, Statistics::kRuleSets> tallies{};
    engine::Text* longestStreak = nullptr;
    engine::Text* piecesPocketed = nullptr;
    engine::Text* fastestWin = nullptr;
    engine::Text* totals = nullptr;

    // "0:42", "12:05"; a dash when there is no win yet.
    static std::string FormatDuration(double seconds);
    void Fill(const Statistics& s);
    void onStatisticsBtn(const std::string& str);  // "close"
    bool Closing() const { return m_closing; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void showPopup(bool value);
    bool m_closing = false;
};
