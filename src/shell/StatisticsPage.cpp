/*
 * Writes the player's record into the page's text fields once, at Start, and slides the panel in
 * and out. Closing goes through showPopup(false), whose tween destroys the object when it ends.
 * Text fields left null are skipped, so a page may lack some of them.
 */
#include "shell/StatisticsPage.h"

#include <cmath>
#include <string>

#include "app_state/GS.h"
#include "app_state/PopupSound.h"
#include "engine/Engine.h"
#include "shell/ShellEvents.h"

namespace {

constexpr float kSlideDistance = 700;
constexpr float kSlideSeconds = 0.3f;
constexpr int kSecondsPerMinute = 60;
const char* const kNoWinYet = "\xe2\x80\x94";  // an em dash

}  // namespace

void StatisticsPage::Awake() {
    engine::Current<StatisticsPage>::Set(*this);
}

void StatisticsPage::OnDestroy() {
    engine::Current<StatisticsPage>::Clear(*this);
}

void StatisticsPage::Start() {
    shellevents::Send("Statistics");
    if (GS::Inst()) Fill(GS::Inst()->statistics);
    showPopup(true);
}

std::string StatisticsPage::FormatDuration(double seconds) {
    // Written as a negation so that NaN gets the dash too; seconds <= 0 would let it through to
    // lround.
    if (!(seconds > 0)) return kNoWinYet;
    // Rounded up, so 0.2 s reads 0:01 rather than 0:00, and 59.4 s becomes 60 and reads 1:00.
    const long total = std::lround(std::ceil(seconds));
    std::string s = std::to_string(total % kSecondsPerMinute);
    if (s.size() < 2) s = "0" + s;
    return std::to_string(total / kSecondsPerMinute) + ":" + s;
}

void StatisticsPage::Fill(const Statistics& s) {
    for (int m = 0; m < Statistics::kRuleSets; ++m)
        for (int o = 0; o < Statistics::kOpponents; ++o)
            if (engine::Text* t = tallies[static_cast<size_t>(m)][static_cast<size_t>(o)]) {
                const Statistics::Tally& tally = s.Of(static_cast<GameMode>(m), o == 0);
                t->text = std::to_string(tally.won) + " / " + std::to_string(tally.played);
            }
    if (longestStreak) longestStreak->text = std::to_string(s.longestStreak);
    if (piecesPocketed) piecesPocketed->text = std::to_string(s.piecesPocketed);
    if (fastestWin) fastestWin->text = FormatDuration(s.fastestWin);
    if (totals)
        totals->text =
            "Matches played: " + std::to_string(s.GamePlay) + "    won: " + std::to_string(s.GameWon);
}

void StatisticsPage::showPopup(bool value) {
    if (!popup) return;
    if (value) popup->SetLocalPosition({0, kSlideDistance, 0});
    // Set before the 0.3 s slide starts, so a second close tap during it is ignored by
    // onStatisticsBtn.
    m_closing = !value;
    PlayPopupSound(_popupSFX, value);
    auto& tween = engine::Tweens()
                      .MoveLocal(popup, {0, value ? 0.0f : -kSlideDistance, 0}, kSlideSeconds)
                      .SetEase(value ? engine::Ease::OutBack : engine::Ease::InBack);
    if (!value) {
        // A checked handle, since the page may be destroyed by something else before the slide
        // ends.
        engine::Ref<StatisticsPage> self(this);
        tween.OnComplete([self] {
            if (self) self->GetObject().Destroy();
        });
    }
}

void StatisticsPage::onStatisticsBtn(const std::string& str) {
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
    if (str == "close" && !m_closing) showPopup(false);
}
