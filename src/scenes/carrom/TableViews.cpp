/*
 * Draws the match's table and pop-up views from the state kept by BoardScript and GS. TrayView,
 * TurnCue, PocketFx and StrikerTrail poll: on each frame or physics step they compare the board
 * with what they last showed. ScoreText, WinnerMessage and FoulBanner register listeners on the
 * board in Awake and act when it calls back. TableSkin and SeatColour read their pictures once in
 * Start, WinnerSummary fills itself each time it is enabled, and HitFlash answers collisions. Most
 * effects are tweens whose callbacks hold a Ref and test it, because the object may be gone before
 * the tween ends.
 */
#include "scenes/carrom/TableViews.h"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cmath>

#include "app_state/GS.h"
#include "backends/os/Preferences.h"
#include "backends/physics/Physics2D.h"
#include "carrom/BoardScript.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"
#include "engine/ui/ViewTurn.h"

namespace scenes {

namespace {

// Falls back to Disc when there is no GS, so the views still have a rule set to draw by.
GameMode Mode() {
    return GS::Inst() ? GS::Inst()->Mode : GameMode::Disc;
}

// Unscaled time, so the countdowns of the cues and the flash run at real speed whatever the game's
// time scale is.
float Dt() {
    return engine::GameTime().unscaledDeltaTime;
}

// The picture a piece shows, null when it has none; read in place, not copied.
const engine::SpritePtr& SpriteOf(engine::Object* piece) {
    // The function returns a reference, so the "no picture" answer has to outlive the call; a
    // static empty pointer does. Otherwise the reference points into the piece's Image and should
    // not be kept beyond that Image's life.
    static const engine::SpritePtr kNone;
    auto* img = piece ? piece->GetComponent<engine::Image>() : nullptr;
    return img ? img->sprite : kNone;
}

// Scales `o` in from nothing with a small overshoot, or out to nothing.
void Pop(engine::Object* o, bool in, float seconds = 0.25f) {
    if (!o) return;
    // Stops a tween still running on the object. Without this, an earlier pop-out could complete
    // after a new pop-in began and switch the object off while it should be showing.
    engine::Tweens().CancelAll(o);
    if (in) {
        o->SetActive(true);
        o->SetLocalScale(engine::Vector3::Zero());
    }
    engine::Ref<engine::Object> ref(o);
    engine::Tweens()
        .Scale(o, in ? engine::Vector3::One() : engine::Vector3::Zero(), seconds)
        .SetEase(in ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([ref, in] {
            // Only a pop-out deactivates, and only once the shrinking is done, so the object stays
            // active during the whole animation.
            if (!in && ref) ref->SetActive(false);
        });
}

}  // namespace

// --- Trays --------------------------------------------------------------------------

engine::Image* TrayView::IconAt(size_t i) {
    // Icons are made on demand and kept as a pool: asking for index 3 with two icons present
    // creates the third and the fourth. Lay hides the surplus ones instead of destroying them, so
    // a piece that leaves and returns costs no new object.
    while (m_icons.size() <= i) {
        engine::Object* o =
            GetObject().GetEngine().CreateObject("TrayPiece" + std::to_string(m_icons.size()), &GetObject());
        auto* img = o->AddComponent<engine::Image>();
        img->size = {iconSize, iconSize};
        img->raycastTarget = false;
        m_icons.emplace_back(img);
    }
    return m_icons[i].Get();
}

void TrayView::Update() {
    if (GetObject().GetEngine().Renderer()) Lay();
}

void TrayView::Lay() {
    BoardScript* b = board.Get();
    if (!b) return;
    // A piece has landed in the tray once its flight ends on the tray's spot.
    // This runs every frame: the tray's own place is read once, and icons that
    // already stand as they should are left alone.
    const engine::Vector3 spot = GetObject().Position();
    // The board may credit a piece while it is still flying, so being in the list is not enough.
    // Both axes must be within 0.02 of the tray's spot, a tolerance for rounding at the end of the
    // flight.
    auto landed = [&spot](engine::Object* piece) {
        if (!piece) return false;
        const engine::Vector3 a = piece->Position();
        return std::abs(a.x - spot.x) < 0.02f && std::abs(a.y - spot.y) < 0.02f;
    };
    std::vector<engine::Object*>& shown = m_shown;
    shown.clear();
    if (queen) {
        // The queen's tray holds at most one piece: it stays empty until the board names this side
        // as her winner and her flight has ended.
        if (b->King_Winner_Index == side && landed(b->KingTokanObj)) shown.push_back(b->KingTokanObj);
    } else {
        const auto& list = side == 0 ? b->bottomTokanInPocket() : b->topTokanInPoket();
        for (engine::Object* piece : list)
            if (landed(piece)) shown.push_back(piece);
    }
    // The empty case subtracts 0 because size() is unsigned and 0 - 1 would wrap to a huge number.
    // Only the queen's tray uses this value, and with one piece at most it comes to 0, the middle
    // of the tray.
    const float x0 = -pitch * static_cast<float>(shown.size() - (shown.empty() ? 0 : 1)) / 2;
    // Laid from the left edge when full, centred while few: nine always fit.
    const float left = queen ? 0 : -pitch * (rules::kPiecesPerSide - 1) / 2.0f;
    for (size_t i = 0; i < shown.size(); ++i) {
        engine::Image* icon = IconAt(i);
        const engine::SpritePtr& sprite = SpriteOf(shown[i]);
        if (icon->sprite != sprite) icon->sprite = sprite;
        engine::Object& o = icon->GetObject();
        if (!o.ActiveSelf()) o.SetActive(true);
        // With the default pitch of 44 and nine pieces a side, left is -176: the first icon stands
        // at -176, the third at -88 and the ninth at +176. An icon's place depends only on its
        // index, so those already laid don't shift when another piece arrives.
        const engine::Vector3 at{queen ? x0 : left + pitch * static_cast<float>(i), 0, 0};
        if (!(o.LocalPosition() == at)) o.SetLocalPosition(at);
    }
    // Icons past the current count belong to pieces that have left, for instance after a penalty.
    // They are hidden but stay in the pool for IconAt to hand out again.
    for (size_t i = shown.size(); i < m_icons.size(); ++i)
        if (engine::Image* icon = m_icons[i].Get(); icon && icon->GetObject().ActiveSelf())
            icon->GetObject().SetActive(false);
}

std::vector<engine::Image*> TrayView::Icons() {
    Lay();
    std::vector<engine::Image*> out;
    for (const auto& r : m_icons)
        if (engine::Image* icon = r.Get(); icon && icon->GetObject().ActiveSelf()) out.push_back(icon);
    return out;
}

// --- Turn cues ------------------------------------------------------------------------

std::string TurnCue::BannerText(const std::string& name, bool vsComputer, int side) {
    // "YOU" is this player's seat, the bottom one or (online, for the guest) the top one.
    if ((side == 0 && vsComputer) || name == "YOU") return "YOUR TURN";
    // The seat is named by its place when there is no player name; otherwise "ANNA" gives "ANNA'S
    // TURN".
    if (name.empty()) return side == 0 ? "BOTTOM'S TURN" : "TOP'S TURN";
    return name + "'S TURN";
}

void TurnCue::Start() {
    for (engine::Object* o : {banner, toast, hint})
        if (o) o->SetActive(false);
}

void TurnCue::Update() {
    BoardScript* b = board.Get();
    if (!b) return;
    // The board only counts time-outs and turns, and a difference from the last count seen is the
    // signal. If a count rises by two between frames, the cue still shows once. Both tests can
    // pass in the same frame, so the toast and the next turn's banner may appear together.
    if (b->turnsTimedOut != m_timeoutsSeen) {
        m_timeoutsSeen = b->turnsTimedOut;
        ShowToast("TIME UP! THE TURN PASSES");
    }
    if (b->turnsStarted != m_turnsSeen) {
        // Noted before the match-over test, so a turn counted after the end is consumed silently
        // and not tested again on later frames.
        m_turnsSeen = b->turnsStarted;
        if (!b->IsMatchOver()) {
            ShowBanner();
            MaybeShowHint();
        }
    }
    // The banner lies over the side that plays: it gives way as soon as the
    // player slides or aims, so it never hides the striker or the aim.
    if (m_bannerLeft > 0 && ((m_bannerLeft -= Dt()) <= 0 || b->_isDrag || b->_isSliderMoving)) {
        // A drag can end the banner with time still left, so the timer is zeroed by hand;
        // otherwise the next frame would start the pop-out again from the beginning.
        m_bannerLeft = 0;
        Pop(banner, false, 0.12f);
    }
    if (m_toastLeft > 0 && (m_toastLeft -= Dt()) <= 0) Pop(toast, false);
    // The hint closes on the first of two events, its time running out or force being added to the
    // striker. As with the banner, zeroing the timer makes the pop-out start once.
    if (m_hintLeft > 0 && ((m_hintLeft -= Dt()) <= 0 || b->isAddedForce)) {
        m_hintLeft = 0;
        Pop(hint, false, 0.2f);
    }
}

void TurnCue::ShowBanner() {
    BoardScript* b = board.Get();
    GS* gs = GS::Inst();
    const int side = b->First_Turn;
    const std::string name = gs ? (side == 0 ? gs->player1Name : gs->player2Name) : "";
    // In a match to watch nobody at the table is "you".
    const bool vsComputer = gs && gs->isComputer && !gs->isDemo;
    if (bannerText) bannerText->text = BannerText(name, vsComputer, side);
    if (banner) {
        // Over the side that plays, so the player's eye is already there: the
        // top side is seen below the table when the table is seen turned.
        const bool seenBelow = (side == 0) != engine::ViewTurn::Turned(b->GetObject());
        engine::Vector3 at = banner->LocalPosition();
        // The height is taken as an absolute value before the sign is applied, so repeated turns
        // can't flip it by accident: a banner at y 300 goes to -300 for the side seen below and to
        // 300 for the side seen above. On a turned table side 1 is the one seen below.
        at.y = std::abs(at.y) * (seenBelow ? -1.0f : 1.0f);
        banner->SetLocalPosition(at);
    }
    Pop(banner, true);
    m_bannerLeft = bannerSeconds;
}

void TurnCue::ShowToast(const std::string& text) {
    if (toastText) toastText->text = text;
    Pop(toast, true, 0.2f);
    m_toastLeft = toastSeconds;
}

void TurnCue::MaybeShowHint() {
    BoardScript* b = board.Get();
    // Leaving here doesn't touch the preference, so when the top side opens the match the hint
    // still comes at the bottom side's first turn.
    if (!hint || hint->ActiveSelf() || b->First_Turn != 0) return;
    if (GS::Inst() && GS::Inst()->isDemo) return;  // nobody plays a match to watch
    auto& prefs = engine::Preferences::Instance();
    if (prefs.GetInt(kHintKey, 0) == 1) return;
    // Saved before the hint is shown, not when it closes, so leaving the match while it is open
    // still counts as having seen it.
    prefs.SetInt(kHintKey, 1);
    prefs.Save();
    Pop(hint, true, 0.3f);
    m_hintLeft = hintSeconds;
}

void TurnCue::CloseHint() {
    if (!hint || !hint->ActiveSelf()) return;
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
    // Stops the countdown in Update, which would otherwise pop the hint out a second time.
    m_hintLeft = 0;
    Pop(hint, false, 0.2f);
}

// --- Skins ------------------------------------------------------------------------------

void TableSkin::Start() {
    const GS* gs = GS::Inst();
    if (!gs) return;
    for (engine::Image* img : MyPieces) img->sprite = gs->TokanSprite;
    // The rest of the chosen piece set: the dark pieces and the queen.
    const auto index = static_cast<size_t>(gs->TokanIndex);
    if (BoardScript* b = board.Get())
        for (Tokan* t : b->AllTokans) {
            auto* img = t->GetObject().GetComponent<engine::Image>();
            if (!img) continue;
            if (t->GetObject().tag == tags::kTopTokan && index < gs->TokanDarks.size())
                img->sprite = gs->TokanDarks[index];
            else if (t->GetObject().tag == tags::kKingTokan && index < gs->TokanQueens.size())
                img->sprite = gs->TokanQueens[index];
        }
    for (engine::Image* img : Strikers) img->sprite = gs->StrikerSprite;
    if (BoardImage) BoardImage->sprite = gs->BoardSprite;
}

// --- Scores -----------------------------------------------------------------------------

std::string ScoreText::Line(bool freeStyle, int count, int points, int target) {
    // Outside FreeStyle the points and the target are ignored and the line is the bare piece
    // count, such as "4".
    if (!freeStyle) return std::to_string(count);
    return "<size=20>" + std::to_string(points) + "</size>/" + std::to_string(target);
}

engine::Text* ScoreText::Of(const engine::Engine& eng, int side) {
    // Any side other than 1 reads the first seat, which keeps the index inside kSeat.
    engine::Object* seat = eng.Find(kSeat[side == 1 ? 1 : 0]);
    engine::Object* score = seat ? seat->Find(kScore) : nullptr;
    return score ? score->GetComponent<engine::Text>() : nullptr;
}

void ScoreText::Awake() {
    if (BoardScript* b = board.Get())
        b->ListenToScore([self = engine::Ref<ScoreText>(this)] {
            if (ScoreText* view = self.Get()) view->Refresh();
        });
}

void ScoreText::Refresh() {
    BoardScript* b = board.Get();
    if (!b || !text) return;
    const carrom::Match& m = b->match();
    const GS* gs = GS::Inst();
    text->text = Line(Mode() == GameMode::FreeStyle, m.TrayCount(side), m.Points(side),
                      gs ? gs->freeStyleTargetPoint : kFreeStyleTargetDefault);
}

// --- Seat colours -----------------------------------------------------------------------

void SeatColour::Start() {
    if (!marker) return;
    if (Mode() == GameMode::FreeStyle) {
        marker->GetObject().SetActive(false);
        return;
    }
    // The pictures of the pieces on the table, skins included.
    BoardScript* b = BoardScript::Inst();
    const std::string& tag = side == 0 ? tags::kBottomTokan : tags::kTopTokan;
    if (b)
        for (Tokan* t : b->AllTokans)
            if (t->GetObject().tag == tag) {
                // The picture is copied once from the first piece with this side's tag. A skin put
                // on the pieces after this point would not reach the marker, so TableSkin has to
                // have run first for the two to match.
                marker->sprite = SpriteOf(&t->GetObject());
                break;
            }
}

// --- The winner pop-up ---------------------------------------------------------------------

std::string WinnerSummary::ScoreLine(const std::string& bottomName, const std::string& topName, int bottom,
                                     int top) {
    // For example "ANNA  9 : 4  BEN": the bottom side's name and score come first, mirrored by the
    // top side's.
    return fmt::format("{}  {} : {}  {}", bottomName, bottom, top, topName);
}

std::string WinnerSummary::RuleLine(int mode, int target) {
    switch (static_cast<GameMode>(mode)) {
        case GameMode::Disc:
            return "DISC  ·  first to pocket all nine";
        case GameMode::Carrom:
            return "CARROM  ·  nine and the queen, covered";
        case GameMode::FreeStyle:
            return fmt::format("FREESTYLE  ·  first to {} points", target);
    }
    // Reached when the number matches none of the three modes; the rule line is then empty.
    return {};
}

void WinnerSummary::OnEnable() {
    BoardScript* b = board.Get();
    GS* gs = GS::Inst();
    if (!b) return;
    const GameMode mode = Mode();
    const bool freeStyle = mode == GameMode::FreeStyle;
    // FreeStyle compares points, the other modes compare the pieces in each tray, and the same
    // pair of numbers feeds the score line.
    const int bottom = freeStyle ? b->bottomPlayerPoint() : static_cast<int>(b->bottomTokanInPocket().size());
    const int top = freeStyle ? b->topPlayerPoint() : static_cast<int>(b->topTokanInPoket().size());
    const std::string p1 = gs ? gs->player1Name : "BOTTOM", p2 = gs ? gs->player2Name : "TOP";
    if (scoreText) scoreText->text = ScoreLine(p1, p2, bottom, top);
    const int target = gs ? gs->freeStyleTargetPoint : kFreeStyleTargetDefault;
    if (ruleText) ruleText->text = RuleLine(static_cast<int>(mode), target);
    const bool target1 = freeStyle ? bottom >= kFreeStyleTargetDefault : bottom >= rules::kPiecesPerSide;
    // A match to watch is won by one computer or the other: nobody watching lost it.
    const bool lost = gs && gs->isComputer && !gs->isDemo && !target1;
    // A loss without its own picture falls back to the winning one, so the frame is not cleared
    // for lack of a loss picture.
    if (picture) picture->sprite = lost && lossPicture ? lossPicture : winPicture;
    if (rays) rays->SetActive(!lost);
}

std::string WinnerMessage::Message(bool speaksToPlayer, bool bottomWon, const std::string& winnerName) {
    if (speaksToPlayer) return bottomWon ? "CONGRATULATIONS YOU WON" : "Oooppss! YOU LOSE";
    return "CONGRATULATIONS " + winnerName + " WON";
}

void WinnerMessage::Awake() {
    if (_winParticles) _winParticles->Stop();
    if (BoardScript* b = board.Get())
        b->ListenToWinner([self = engine::Ref<WinnerMessage>(this)](bool bottomWon) {
            if (WinnerMessage* view = self.Get()) view->Declare(bottomWon);
        });
}

void WinnerMessage::Declare(bool bottomWon) {
    const GS* gs = GS::Inst();
    // A match to watch names its winner as a match between two players does.
    const bool speaksToPlayer = gs && gs->isComputer && !gs->isDemo;
    // Confetti is held back only when the message tells the player of a loss; between two players
    // or in a match to watch, either winner gets it.
    if (_winParticles && (bottomWon || !speaksToPlayer)) _winParticles->Play();
    const std::string name = gs ? (bottomWon ? gs->player1Name : gs->player2Name) : "";
    if (wonText) wonText->text = Message(speaksToPlayer, bottomWon, name);
}

// --- The foul banner ----------------------------------------------------------------------

void FoulBanner::Awake() {
    if (BoardScript* b = board.Get())
        b->ListenToPenalty([self = engine::Ref<FoulBanner>(this)] {
            FoulBanner* view = self.Get();
            if (!view) return;
            // Restarts the wait at each penalty. With the default of 1 second, penalties at 0 and
            // 0.6 seconds fold the banner at 1.6; without the cancel, the first call would fold it
            // at 1.0.
            view->CancelInvoke(kHide);
            view->showFoul(true);
            view->Invoke(
                kHide, [view] { view->HideFoul(); }, view->seconds);
        });
}

void FoulBanner::showFoul(bool value) {
    if (!FoulObj) return;
    if (value) {
        if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::Foul);
        FoulObj->SetActive(true);
        // Flat in height but full in width, so the banner unfolds vertically. The fold at the end
        // returns it to this same shape before it is switched off.
        FoulObj->SetLocalScale({1, 0, 1});
    }
    engine::Tweens().CancelAll(FoulObj);  // a new unfolding starts from flat
    engine::Ref<engine::Object> banner(FoulObj);
    engine::Tweens()
        .Scale(FoulObj, value ? engine::Vector3{1, 1, 1} : engine::Vector3{1, 0, 1}, 0.3f)
        .SetEase(value ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([banner, value] {
            if (banner) banner->SetActive(value);
        });
}

// --- Drops --------------------------------------------------------------------------------

std::string PocketFx::PointsText(int mode, const std::string& tag) {
    if (static_cast<GameMode>(mode) == GameMode::FreeStyle) {
        if (tag == tags::kBottomTokan) return "+20";
        if (tag == tags::kTopTokan) return "+10";
        // Any tag that is neither side's piece counts as the queen.
        return "+50";
    }
    return tag == tags::kKingTokan ? "QUEEN!" : "+1";
}

void PocketFx::Update() {
    BoardScript* b = board.Get();
    if (!b) return;
    const auto& drops = b->currentTurnPoketTokans();
    // A new turn clears the list: start over.
    if (drops.size() < m_seen.size() || !std::equal(m_seen.begin(), m_seen.end(), drops.begin()))
        m_seen.clear();
    // What has been seen must be a prefix of the board's list, and only the rest is new: after A
    // and B, a list of A, B, C shows C alone. A list holding just D is shorter, so the memory is
    // cleared and D is shown. The length is tested first because std::equal would otherwise read
    // past the end of a shorter list.
    for (size_t i = m_seen.size(); i < drops.size(); ++i) {
        engine::Object* piece = drops[i];
        // Recorded before any effect, so the drop counts as shown even when there is no layer and
        // the loop moves on.
        m_seen.push_back(piece);
        const engine::Vector3 at = piece->Position();
        if (sparks) {
            sparks->GetObject().SetPosition(at);
            sparks->Play();
        }
        if (!layer) continue;
        engine::Object* o = GetObject().GetEngine().CreateObject("Points", layer);
        o->SetPosition(at);
        auto* text = o->AddComponent<engine::Text>();
        text->text = PointsText(static_cast<int>(Mode()), piece->tag);
        text->fontSize = 54;
        text->bold = true;
        text->size = {260, 80};
        text->color =
            piece->tag == tags::kKingTokan ? engine::Color::Hex(0xff6b6b) : engine::Color::Hex(0xffe08a);
        text->raycastTarget = false;
        // Up towards the table's middle, so the points never leave the screen.
        const engine::Vector3 local = o->LocalPosition();
        const float up = local.y > 0 ? -110.0f : 110.0f;
        engine::Ref<engine::Object> ref(o);
        engine::Tweens().MoveLocal(o, {local.x, local.y + up, 0}, 0.9f).SetEase(engine::Ease::OutExpo);
        engine::Tweens().PunchScale(o, {0.4f, 0.4f, 0.4f}, 0.3f);
        // The label keeps its full colour for 0.3 seconds and then fades for 0.9. It is destroyed
        // at 1.2 seconds, after the rise of 0.9 seconds has ended, so labels don't pile up in the
        // layer.
        engine::Tweens()
            .Value(o, 1, 0, 0.9f)
            .SetDelay(0.3f)
            .OnUpdate([ref](float a) {
                if (!ref) return;
                if (auto* t = ref->GetComponent<engine::Text>()) t->color.a = a;
            })
            .OnComplete([ref] {
                if (ref) ref->Destroy();
            });
    }
}

// --- The striker's trail and hard hits ---------------------------------------------------

void StrikerTrail::FixedUpdate() {
    BoardScript* b = board.Get();
    Striker* s = b ? b->striker : nullptr;
    if (!s || !s->rb) return;
    const float speed = s->rb->Velocity().Length();
    // A point is recorded only while the striker is both fast and in a shot. The oldest is dropped
    // beyond the limit, so the trail never holds more than length points.
    if (speed >= minSpeed && s->isAddedForce()) {
        m_points.push_back(s->GetObject().Position());
        if (static_cast<int>(m_points.size()) > length) m_points.erase(m_points.begin());
    } else if (!m_points.empty()) {
        // One point goes per physics step, so a full trail of ten takes ten steps to vanish
        // instead of disappearing at once.
        m_points.erase(m_points.begin());  // the tail catches up
    }
}

void StrikerTrail::Update() {
    if (!layer || !GetObject().GetEngine().Renderer()) return;
    while (m_dots.size() < static_cast<size_t>(length)) {
        engine::Object* o = GetObject().GetEngine().CreateObject("TrailDot", layer);
        auto* img = o->AddComponent<engine::Image>();
        img->sprite = dot;
        img->raycastTarget = false;
        m_dots.emplace_back(img);
    }
    const size_t n = m_points.size();
    for (size_t i = 0; i < m_dots.size(); ++i) {
        engine::Image* img = m_dots[i].Get();
        if (!img) continue;
        if (i >= n) {
            img->GetObject().SetActive(false);
            continue;
        }
        // Oldest first: small and faint at the tail, full at the striker.
        const float k = static_cast<float>(i + 1) / static_cast<float>(n + 1);
        img->GetObject().SetActive(true);
        img->GetObject().SetPosition(m_points[i]);
        img->size = {20 + 34 * k, 20 + 34 * k};
        img->color = engine::Color{1, 1, 1, 0.45f * k};
    }
}

void HitFlash::OnCollisionEnter2D(const engine::Collision2D& c) {
    if (!flash || !c.gameObject || !tags::IsPiece(c.gameObject->tag)) return;
    if (c.relativeVelocity.Length() < minSpeed) return;
    flash->SetActive(true);
    flash->SetPosition({c.contactPoint.x, c.contactPoint.y, flash->Position().z});
    flash->SetLocalScale({0.4f, 0.4f, 1});
    // A second hard hit within 0.22 seconds restarts the flash: the old growth is stopped so that
    // it can't compete with the new one for the scale.
    engine::Tweens().CancelAll(flash);
    engine::Tweens().Scale(flash, {1.3f, 1.3f, 1}, 0.22f).SetEase(engine::Ease::OutExpo);
    m_left = 0.22f;
}

void HitFlash::Update() {
    if (!flash || m_left <= 0) return;
    m_left -= Dt();
    // The opacity follows the time left: 0.9 at the hit and 0.45 when 0.11 seconds remain. The
    // last frame can take the timer below zero, and the max keeps the alpha from going negative.
    if (auto* img = flash->GetComponent<engine::Image>())
        img->color.a = std::max(0.0f, m_left / 0.22f) * 0.9f;
    if (m_left <= 0) flash->SetActive(false);
}

}  // namespace scenes
