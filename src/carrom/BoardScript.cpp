#include "carrom/BoardScript.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "app_state/GS.h"
#include "app_state/SceneNames.h"
#include "backends/os/AppServices.h"
#include "backends/physics/Physics2D.h"
#include "carrom/CornerPocket.h"
#include "carrom/RuleNumbers.h"
#include "carrom/ShotResolution.h"
#include "carrom/Striker.h"
#include "carrom/Tags.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"
#include "engine/ui/ViewTurn.h"
#include "services/AdsManager.h"

namespace {
using rules::kBaselineSpan;
using rules::kFullPull;
using rules::kPiecesPerSide;

GameMode Mode() {
    return GS::Inst() ? GS::Inst()->Mode : GameMode::Disc;
}
void PlayMenuSound(SoundId id) {
    if (GS::Inst()) GS::Inst()->PlaySFX(id);
}
void Show(engine::Object* o, bool on) {
    if (o) o->SetActive(on);
}
void ShowSlider(engine::Slider* s, bool on) {
    if (s) s->GetObject().SetActive(on);
}
}  // namespace

// --- Creation and start --------------------------------------------------------

void BoardScript::Awake() {
    engine::Current<BoardScript>::Set(*this);
}

void BoardScript::OnDestroy() {
    engine::Current<BoardScript>::Clear(*this);
}

void BoardScript::BuildTable(const std::vector<CornerPocket*>& pockets) {
    carrom::Table& t = *m_table;
    t.SetListener(this);
    if (striker) {
        t.SetStriker(striker->rb, striker->Collider());
        striker->table = &t;
    }
    for (Tokan* tokan : AllTokans) {
        const std::string& tag = tokan->GetObject().tag;
        const carrom::PieceKind kind = tag == tags::kKingTokan     ? carrom::PieceKind::King
                                       : tag == tags::kBottomTokan ? carrom::PieceKind::Bottom
                                                                   : carrom::PieceKind::Top;
        tokan->table = &t;
        tokan->tableIndex = t.AddPiece(tokan->GetObject(), kind);
    }
    for (CornerPocket* p : pockets) {
        p->table = &t;
        p->tableIndex = t.AddPocket(p->GetObject());
    }
    t.SetBaseline(0, BottomStrikerParent, kBaselineSpan);
    t.SetBaseline(1, TopStrikerParent, kBaselineSpan);
    t.SetLaunchSpeeds(multiplier[0], multiplier[1]);
    t.SetStepSeconds(GetObject().GetEngine().GetTime().fixedDeltaTime);
    BeginMatch();
}

void BoardScript::BeginMatch() {
    std::vector<rules::Piece> pieces;
    for (Tokan* tokan : AllTokans) {
        const std::string& tag = tokan->GetObject().tag;
        pieces.push_back(tag == tags::kKingTokan     ? rules::Piece::Queen
                         : tag == tags::kBottomTokan ? rules::Piece::Bottom
                                                     : rules::Piece::Top);
    }
    m_match.Begin(Mode(), std::move(pieces));
}

carrom::MatchState BoardScript::State() const {
    return m_match.State();
}

engine::Object* BoardScript::PieceObject(int piece) const {
    if (piece < 0 || static_cast<size_t>(piece) >= AllTokans.size()) return nullptr;
    return &AllTokans[static_cast<size_t>(piece)]->GetObject();
}

std::vector<engine::Object*> BoardScript::Objects(const std::vector<int>& pieces) const {
    std::vector<engine::Object*> out;
    out.reserve(pieces.size());
    for (int piece : pieces)
        if (engine::Object* o = PieceObject(piece)) out.push_back(o);
    return out;
}

Tokan* BoardScript::King() const {
    const int held = m_match.QueenHeld();
    return held >= 0 && static_cast<size_t>(held) < AllTokans.size() ? AllTokans[static_cast<size_t>(held)]
                                                                     : nullptr;
}

bool BoardScript::IsCredited(const engine::Object* piece) const {
    return piece && m_match.IsCredited(m_table->PieceIndex(*piece));
}

void BoardScript::FixedUpdate() {
    m_table->BeforeStep();
}

void BoardScript::SetShotLive(bool live) {
    isAddedForce = live;
    if (live)
        m_table->BeginShot();
    else
        m_table->EndShot();
}

void BoardScript::OnPieceDropped(int piece, int) {
    if (piece < 0 || static_cast<size_t>(piece) >= AllTokans.size()) return;
    Tokan* tokan = AllTokans[static_cast<size_t>(piece)];
    tokan->tokanInPoket();
    OnPieceDropped(&tokan->GetObject());
}

void BoardScript::Start() {
    GS* gs = GS::Inst();
    decreaseDegree = 0.0025f;
    time = 20;
    reateTime = 0.05f;

    Show(KingTokanObj, Mode() != GameMode::Disc);
    if (striker) striker->GetObject().tag = tags::kStriker;
    ShowSlider(bottomSlider, false);
    ShowSlider(topSlider, false);

    // The rule set is the session's as the scene starts.
    BeginMatch();
    Show(WinnerPopup, false);

    StartNextTurn();

    if (gs) {
        if (player1NameText) player1NameText->text = gs->player1Name;
        if (player2NameText) player2NameText->text = gs->player2Name;
        if (Player1Img && gs->TableAvatar.size() > 0) Player1Img->sprite = gs->TableAvatar[0];
        if (Player2Img && gs->TableAvatar.size() > 1) Player2Img->sprite = gs->TableAvatar[1];
        // Two seats never show the same face. The last avatar of the list is never drawn.
        const auto& avatars = gs->Avatars;
        if (Player1Img && Player2Img && avatars.size() >= 2) {
            for (int tries = 0; Player2Img->sprite == Player1Img->sprite && tries < 64; ++tries)
                Player2Img->sprite = avatars[static_cast<size_t>(
                    engine::Rng().Range(0, static_cast<int>(avatars.size()) - 1))];
            if (Player2Img->sprite == Player1Img->sprite) {  // a list too short to draw from
                for (auto& a : avatars)
                    if (a != Player1Img->sprite) {
                        Player2Img->sprite = a;
                        break;
                    }
            }
        }
    }

    if (line) line->GetObject().SetActive(false);
    Show(LineTouchObj, false);

    // The ring turns as a whole; each piece turns back so its picture stays upright.
    int angle = ringAngle >= 0 ? ringAngle % 360 : engine::Rng().Range(0, 360);
    if (tokanContainer) tokanContainer->SetAngle(static_cast<float>(angle));
    for (Tokan* t : AllTokans) t->GetObject().SetLocalAngle(static_cast<float>(-angle));

    if (AdsManager::Inst()) AdsManager::Inst()->NETWORKA_ShowBanner(BannerPosition::Top);

    if (Mode() == GameMode::FreeStyle) {
        for (engine::Object* ref : {bottomRef, topRef, bottomKingRef, topKingRef})
            if (ref) ref->SetLocalScale(engine::Vector3::Zero());
        if (freeStylePointsRef) freeStylePointsRef->SetLocalScale(engine::Vector3::One());
    }
    updateScore();
}

// --- Placement -------------------------------------------------------------------

bool BoardScript::Sweeping() const {
    // The striker is placed between shots only: once launched it is the physics'.
    if (!striker || isAddedForce) return false;
    bool blocked = striker->disabledImg && striker->disabledImg->ActiveSelf();
    return (isAdjust && !_isUsingSlider) || (blocked && !_isSliderMoving);
}

void BoardScript::Update() {
    if (!Sweeping()) return;
    engine::Slider* s = SliderOf(First_Turn);
    if (!s) return;
    // Turns round before a step would leave the range 0 to 1. At 0.995 with a step of 0.01 the sum
    // is 1.005, so the step becomes -0.01 and the value goes to 0.985.
    if (s->Value() + _factor > 1)
        _factor = -0.01f;
    else if (s->Value() + _factor < 0)
        _factor = 0.01f;
    s->SetValue(s->Value() + _factor);
    // Passing false after SetValue leaves _isUsingSlider off, even if the slider's change were
    // reported through UpdateSlider; were it left on, an overlap would no longer keep the sweep
    // going.
    UpdateSliderManual(First_Turn == 0, false);
}

void BoardScript::UpdateSlider(bool isBottom) {
    UpdateSliderManual(isBottom, true);
}

// Puts the striker at rest on its baseline at the spot the slider names. The position is local, so
// the striker must already hang under the anchor of the side to play.
void BoardScript::UpdateSliderManual(bool isBottom, bool isUsingSlider) {
    _isUsingSlider = isUsingSlider;
    engine::Slider* s = isBottom ? bottomSlider : topSlider;
    if (!striker || !s) return;
    engine::Object& o = striker->GetObject();
    _prevStrikerVal = o.LocalPosition().x;
    if (auto* c = striker->Collider()) c->SetEnabled(true);
    if (striker->rb) striker->rb->SetVelocity({0, 0});
    o.SetLocalPosition({0, 0, 0});
    o.SetLocalScale(engine::Vector3::One());
    float x = s->Value() * kBaselineSpan;
    o.SetLocalPosition({x, 0, 0});
    // While the slider is being moved, the next sweep is set to run against the last movement: if
    // x fell, the step is positive and the value rises again. A blocked striker so tends to go
    // back the way it came.
    if (_isSliderMoving) _factor = x < _prevStrikerVal ? 0.01f : -0.01f;
}

void BoardScript::onSliderEvents(int index) {
    if (index == 0)
        _isSliderMoving = true;
    else if (index == 1)
        _isSliderMoving = false;
}

bool BoardScript::PointInsideSphere(engine::Vector3 point, engine::Vector3 center, float radius) {
    // Strictly inside: a point exactly on the radius counts as outside.
    return engine::Vector3::Distance(point, center) < radius;
}

// --- Aiming ---------------------------------------------------------------------

void BoardScript::OnBeginDrag(engine::PointerEvent&) {
    if (!_isPlayerTurn || !_isTurnStarted || _isComputerTurn || !striker) return;
    if (striker->disabledImg && striker->disabledImg->ActiveSelf()) return;
    if (!striker->isStrickerTap || !_maincam) return;
    _isTurnStarted = false;
    _isDrag = true;
    aimTurn = 0;
    engine::Vector2 p = engine::Input::MousePosition();
    _firstTap = _maincam->ScreenToWorldPoint({p.x, p.y, 100}, striker->GetObject());
    m_aimPointer = p;
    m_steady.Begin(engine::GameTime().realTime, p);
}

void BoardScript::OnDrag(engine::PointerEvent&) {
    if (!_isDrag || _isComputerTurn || !striker || !_maincam) return;
    const engine::Vector2 pointer = engine::Input::MousePosition();
    m_steady.Track(engine::GameTime().realTime, pointer);
    AimAt(pointer);
}

void BoardScript::TurnAim(float degrees) {
    if (!_isDrag || _isComputerTurn || !striker || !_maincam) return;
    aimTurn += degrees;
    AimAt(m_aimPointer);
}

void BoardScript::AimAt(engine::Vector2 pointer) {
    m_aimPointer = pointer;
    striker->indicateDirection(0);
    if (striker->turnGlow) striker->turnGlow->SetActive(false);

    engine::Object& so = striker->GetObject();
    engine::Vector3 strikerScreen = _maincam->WorldToScreenPoint(so.Position(), so);
    // The striker points away from the pointer: a slingshot. The pull is
    // measured as seen, and the table seen from the top seat is turned half a
    // turn: there the pull turns back into the table's own direction.
    engine::Vector2 d = engine::ViewTurn::ShownDirection(so, pointer - strikerScreen.XY());
    if (d.SqrLength() > 0) {
        engine::Vector2 away = -d.Normalized();
        if (aimTurn != 0) {
            const float a = aimTurn * engine::kDeg2Rad, c = std::cos(a), s = std::sin(a);
            away = engine::Vector2{away.x * c - away.y * s, away.x * s + away.y * c};
        }
        so.SetUp(engine::Vector3(away));
    }

    engine::Vector3 p = _maincam->ScreenToWorldPoint({pointer.x, pointer.y, 100}, so);
    _forceVal = std::min(engine::Vector3::Distance(p, _firstTap), kFullPull) / kFullPull;
    striker->indicateDirection(_forceVal);

    // The guide to the first thing the striker would meet (kept hidden on the table).
    engine::Vector2 origin = so.Position().XY();
    engine::Vector2 up = so.Up().XY();
    if (line) {
        line->SetPositionCount(2);
        line->SetPosition(0, {origin.x, origin.y, 0});
    }
    for (const auto& hit : engine::Physics2D::RaycastAll(origin, up)) {
        if (!hit.object || hit.object->tag == tags::kStriker || hit.object->tag == tags::kPokets) continue;
        engine::Vector2 at = origin + up * hit.distance;
        if (LineTouchObj) LineTouchObj->SetPosition({at.x, at.y, 0});
        if (line) line->SetPosition(1, {at.x, at.y, 0});
        break;
    }
}

void BoardScript::OnEndDrag(engine::PointerEvent&) {
    if (_isComputerTurn || !striker) return;
    if (_isDrag && _maincam) {
        // Aimed where the player was looking, not where the lift-off twitched to.
        const engine::Vector2 steady =
            m_steady.AtRelease(engine::GameTime().realTime, engine::Input::MousePosition());
        if (steady != m_aimPointer) AimAt(steady);
    }
    striker->disableIndication();
    if (line) line->GetObject().SetActive(false);
    Show(LineTouchObj, false);

    if (striker->getScaleFactor() < carrom::ShotIntent::kCancelStrength || !_isDrag) {
        if (_isDrag && striker->turnGlow) striker->turnGlow->SetActive(true);
        _isTurnStarted = true;
        _isDrag = false;
        return;
    }
    Shoot(PlayerIntent(), true);
}

carrom::ShotIntent BoardScript::PlayerIntent() const {
    carrom::ShotIntent intent;
    if (const engine::Slider* s = SliderOf(First_Turn)) intent.slider = s->Value();
    if (striker) intent.direction = striker->GetObject().Up().XY().Normalized();
    intent.strength = engine::Clamp01(_forceVal);
    return intent;
}

// --- Shots ------------------------------------------------------------------------

void BoardScript::Shoot(const carrom::ShotIntent& intent, bool voiced) {
    if (!striker) return;
    striker->disableIndication();
    if (line) line->GetObject().SetActive(false);
    Show(LineTouchObj, false);
    ShowSlider(bottomSlider, false);
    ShowSlider(topSlider, false);
    _isDrag = false;
    // The striker starts from the spot its slider names, standing still and
    // pointing where it goes: placed the same way whoever shoots, from the
    // intent alone, so a table that receives the shot holds what the shooter's held.
    if (engine::Slider* s = SliderOf(First_Turn)) {
        s->SetValueWithoutNotify(engine::Clamp01(intent.slider));
        UpdateSliderManual(First_Turn == 0, true);
    }
    striker->GetObject().SetUp(engine::Vector3(intent.direction));
    Show(kingGlowAnimObj, false);
    Show(striker->disabledImg, false);
    LandReturns();
    m_table->SetLaunchSpeeds(multiplier[0], multiplier[1]);
    SetShotLive(true);
    m_table->Launch(intent);
    if (onShot) onShot(First_Turn, intent);
    if (voiced) {
        if (striker->_sound) striker->_sound->volume = 1;
        striker->PlaySFX(SoundId::StrikerShot);
    }
    _isPlayerTurn = false;
}

void BoardScript::LandReturns() {
    // A piece a penalty takes back lands on the board a moment after its
    // flight starts; a shot taken sooner finds it there already, wherever and
    // whenever the shot was taken.
    for (Tokan* t : AllTokans) {
        if (!t->IsInvoking("ResetTokan")) continue;
        t->CancelInvoke("ResetTokan");
        engine::Object& o = t->GetObject();
        engine::Tweens().CancelAll(&o);
        t->ResetTokan();  // at the end of its flight back
    }
}

void BoardScript::CorrectPlacement() {
    // Together these two make Sweeping true, so Update moves the slider by 0.01 a frame until
    // OnStrikerOverlap reports that the striker is clear.
    isAdjust = true;
    _isUsingSlider = false;
}

void BoardScript::OnStrikerOverlap(bool overlapping) {
    isAdjust = overlapping;
}

void BoardScript::OnPieceDropped(engine::Object* piece) {
    if (!piece) return;
    if (!m_match.Credit(m_table->PieceIndex(*piece)))
        spdlog::warn("'{}' dropped but is no piece of the table, or is credited already", piece->name);
}

void BoardScript::CancelAim() {
    if (!_isDrag) return;
    _isDrag = false;
    // The turn itself goes on: with _isTurnStarted raised again, the same player can begin a new
    // aim.
    _isTurnStarted = true;
    HideAim(true);
}

void BoardScript::HideAim(bool keepGlow) {
    if (striker) {
        striker->disableIndication();
        Show(striker->turnGlow, keepGlow);
    }
    if (line) line->GetObject().SetActive(false);
    Show(LineTouchObj, false);
}

// --- Scores -----------------------------------------------------------------------

int BoardScript::bottomPlayerPoint() const {
    return m_match.Points(0);
}

int BoardScript::topPlayerPoint() const {
    return m_match.Points(1);
}

void BoardScript::updateScore() {
    m_match.Tally();
    for (const auto& listener : m_scoreListeners) listener();
}

bool BoardScript::IsMatchOver() const {
    return m_match.IsOver();
}

bool BoardScript::AnythingMoving() const {
    return m_table->Moving();
}

// --- Resolution ---------------------------------------------------------------

void BoardScript::ChangeTurn() {
    // Two drop animations may end in one frame: the shot is resolved once.
    if (_isChangeTurn) return;
    if (AnythingMoving()) return;
    SetShotLive(false);

    // The match rules on the shot and takes its outcome; the table carries it
    // out in the order the rules give it.
    const carrom::Match::Resolution r = m_match.ResolveShot(striker && striker->isFoul);
    const rules::ShotOutcome& out = r.outcome;
    auto startPenalties = [&](int drop) {
        for (const rules::Penalty& p : out.penalties)
            if (p.drop == drop) StartSequence(PayPenalty(p.side, p.delay), "PayPenalty");
    };
    for (size_t i = 0; i < r.drops.size(); ++i) {
        engine::Object* piece = PieceObject(r.drops[i]);
        if (!piece) continue;
        switch (out.fates[i]) {
            case rules::Fate::ToCentre:
                tokanMoveCenterAnim(piece);
                break;
            case rules::Fate::TakenBack:
            case rules::Fate::BothPay:
                m_dueForPenalty.push_back(piece);
                startPenalties(static_cast<int>(i));
                break;
            case rules::Fate::ToTray:
                if (Tokan* t = piece->GetComponent<Tokan>()) t->tokanInPoketMoveTokan();
                break;
        }
    }
    if (out.queenWon) PlayMenuSound(SoundId::QueenWon);
    startPenalties(-1);
    if (r.queenBack >= 0) tokanMoveCenterAnim(PieceObject(r.queenBack));
    _isChangeTurn = true;
    spdlog::debug("shot {} resolved at {:.3f}: side {} dropped {}, foul {}", shotsResolved,
                  engine::GameTime().time, r.facts.side, r.drops.size(), out.foul);
    StartNextTurn();
}

void BoardScript::StartNextTurn() {
    StartSequence(NextTurn(), "NextTurn");
}

engine::Sequence BoardScript::NextTurn() {
    co_await engine::WaitRealtime(0.5);
    if (IsMatchOver()) co_return;
    GS* gs = GS::Inst();
    const int side = First_Turn;
    // A match to watch has no turn timer, as a match against the computer has none.
    const bool vsComputer = gs && (gs->isComputer || gs->isDemo || gs->bottomIsComputer);
    const bool watch = gs && gs->isDemo;
    int size = 0;
    if (Mode() != GameMode::FreeStyle) size = static_cast<int>(m_match.Credits(side).size());

    if (striker) {
        Show(striker->disabledImg, false);
        striker->isFoul = false;
    }
    if (line) line->GetObject().SetActive(false);
    Show(LineTouchObj, false);
    if (striker) striker->disableIndication();

    SetShotLive(false);
    _isChangeTurn = false;
    _isDrag = false;

    // A computer's slider is hidden; in a match to watch it shows and follows
    // the striker, as a player's would. Nobody moves a computer's slider.
    ShowSlider(bottomSlider, side == 0 && (!ComputerPlays(0) || watch));
    ShowSlider(topSlider, side == 1 && (!ComputerPlays(1) || watch));
    for (int s : {0, 1})
        if (engine::Slider* slider = SliderOf(s)) slider->interactable = !ComputerPlays(s) && !RemotePlays(s);

    if (striker) {
        engine::Object* anchor = side == 0 ? BottomStrikerParent : TopStrikerParent;
        striker->GetObject().SetParent(anchor, false);
    }
    if (bottomSlider) bottomSlider->SetValueWithoutNotify(0.5f);
    if (topSlider) topSlider->SetValueWithoutNotify(0.5f);
    isAdjust = false;
    UpdateSliderManual(side == 0, false);

    m_match.BeginTurn();
    if (striker) {
        if (auto* c = striker->Collider()) c->SetIsTrigger(true);
        Show(striker->turnGlow, true);
    }

    _isTurnStarted = true;
    _isComputerTurn = false;
    ++turnsStarted;
    if (ComputerPlays(side)) {
        _isComputerTurn = true;
        _isTurnStarted = false;
        Invoke(
            "TakeRoboTurn", [this] { TakeRoboTurn(); }, engine::Rng().Range(0.5f, 1.0f));
    }

    if (size == 8 && Mode() == GameMode::Carrom && King_Winner_Index == -1 && !isCoverMove)
        Show(kingGlowAnimObj, true);

    if (!vsComputer) {
        StartTurnClock();
    } else if (watch) {
        // No clock runs, but the bar of the side that plays lights up whole, so
        // the watcher sees whose shot it is without a countdown.
        m_match.StartClock();
        ShowClocks();
    }

    if (RemotePlays(side)) {
        // The other computer's turn: its shot comes through the network.
        _isTurnStarted = false;
        _isPlayerTurn = false;
        if (onTurnBegun) onTurnBegun(side);
        co_return;
    }
    if (vsComputer) {
        _isPlayerTurn = !ComputerPlays(side);
        if (!_isPlayerTurn) co_return;
    } else {
        _isPlayerTurn = true;
    }
    if (onTurnBegun) onTurnBegun(side);
    if (gs && gs->isVibrate) engine::AppServices::Vibrate();
    _isSliderMoving = false;
}

void BoardScript::StartTurnClock() {
    m_match.StartClock();
    ShowClocks();
    CancelInvoke(kTurnTimer);
    InvokeRepeating(
        kTurnTimer, [this] { TurnAnimation(); }, reateTime, reateTime);
}

void BoardScript::StopTurnClock() {
    CancelInvoke(kTurnTimer);
}

void BoardScript::TurnAnimation() {
    // An advert the game put up over the table is no time the player had.
    if (AdsManager::Inst() && AdsManager::Inst()->FullScreenAdShowing()) return;
    const bool timeUp = m_match.TickClock(decreaseDegree);
    ShowClocks();
    if (!timeUp) return;
    CancelInvoke(kTurnTimer);
    if (!AnythingMoving() && !_isChangeTurn && !isAddedForce) {
        if (onTimeUp && !onTimeUp(First_Turn)) return;
        spdlog::info("turn time is up: side {} passes to side {}", First_Turn, 1 - First_Turn);
        ++turnsTimedOut;
        EndTurnOnTime();
        PassTurnOn();
        StartNextTurn();
    }
}

void BoardScript::ShowClocks() {
    if (Player1TurnImg) Player1TurnImg->fillAmount = m_match.Clock(0);
    if (Player2TurnImg) Player2TurnImg->fillAmount = m_match.Clock(1);
}

void BoardScript::EndTurnOnTime() {
    // The aim under way ends without a shot, and no new one begins before the
    // next turn is set up: a release from now on does nothing.
    _isPlayerTurn = false;
    _isTurnStarted = false;
    _isDrag = false;
    HideAim(false);
}

void BoardScript::PassTurnWithoutShot() {
    if (isAddedForce || _isChangeTurn) return;
    PassTurnOn();
    StartNextTurn();
}

void BoardScript::PassTurnOn() {
    // A side that lets its turn go without a shot has not covered its queen.
    const int queenBack = m_match.PassTurn();
    if (queenBack >= 0) tokanMoveCenterAnim(PieceObject(queenBack));
}

bool BoardScript::TakeTable(const carrom::Table& from, const TakenState& state, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    const int count = m_table->PieceCount();
    if (from.PieceCount() != count || static_cast<int>(AllTokans.size()) != count)
        return fail("another number of pieces");
    for (int i = 0; i < count; ++i)
        if (from.Piece(i).kind != m_table->Piece(i).kind) return fail("another kind of piece");
    if (state.firstTurn < 0 || state.firstTurn > 1 || state.queenWinner < -1 || state.queenWinner > 1)
        return fail("no such side");
    for (const std::vector<int>* list : {&state.bottomCredits, &state.topCredits})
        for (int i : *list)
            if (i < 0 || i >= count) return fail("a credit for no piece");
    // The match takes the state up first: a state it refuses changes nothing here.
    carrom::MatchState ms = m_match.State();
    ms.First_Turn = state.firstTurn;
    ms.credits[0] = state.bottomCredits;
    ms.credits[1] = state.topCredits;
    ms.King_Winner_Index = state.queenWinner;
    ms.isCoverMove = state.coverPending;
    carrom::Match taken = m_match;
    if (!taken.Restore(ms, error)) return false;

    for (int i = 0; i < count; ++i) {
        Tokan* t = AllTokans[static_cast<size_t>(i)];
        engine::Object& o = t->GetObject();
        const carrom::PieceState there = from.Piece(i);
        const bool here = m_table->Piece(i).onTable;
        t->StopSequence("MoveTokan");
        t->CancelInvoke("ResetTokan");
        engine::Tweens().CancelAll(&o);
        const engine::Vector3 at{there.position.x, there.position.y, o.Position().z};
        if (there.onTable) {
            if (!here) {
                t->returnSpot = o.Parent() ? o.Parent()->InverseTransformPoint(at) : at;
                t->returnSpot.z = 0;
                t->ResetTokan();
            }
            o.SetLocalScale(engine::Vector3::One());
            if (engine::Rigidbody2D* body = t->rg.Get()) {
                body->SetPosition(there.position);  // to the bit, as the other table holds it
                body->SetMass(there.heavy ? carrom::Table::kHeavyMass : carrom::Table::kLightMass);
                body->SetDrag(there.heavy ? carrom::Table::kHeavyDrag : carrom::Table::kLightDrag);
                body->SetVelocity(there.velocity);
            }
        } else {
            if (here) t->tokanInPoket();
            o.SetPosition(at);  // where the other table keeps it: a tray, or its pocket
        }
    }
    m_match = taken;
    m_dueForPenalty.clear();
    updateScore();
    m_table->HoldWhereTheyStand();
    return true;
}

void BoardScript::SetUpTurnAgain() {
    StopSequence("NextTurn");
    --turnsStarted;
    StartNextTurn();
}

void BoardScript::TakeRoboTurn() {
    // Checked again because the pause before this call leaves time for a score to be brought up to
    // date and a side to be complete.
    if (bottomCount == kPiecesPerSide || topCount == kPiecesPerSide) return;
    if (robo) robo(First_Turn);
}

bool BoardScript::ComputerPlays(int side) const {
    const GS* gs = GS::Inst();
    if (!gs) return false;
    return gs->isDemo || (side == 1 && gs->isComputer) || (side == 0 && gs->bottomIsComputer);
}

// --- Pocketing: penalties and returns -------------------------------------------

namespace {
// Counts a penalty as pending from its start until it has taken its piece back,
// or until its sequence is stopped.
struct PendingPenalty {
    // A reference into the board, so the board has to outlive the sequence that holds this object.
    int& count;
    bool pending = true;
    explicit PendingPenalty(int& c) : count(c) { ++count; }
    // Takes the penalty off the count once at most: after an explicit call the destructor does
    // nothing, and a sequence stopped halfway is still counted off.
    void Paid() {
        if (pending) --count;
        pending = false;
    }
    ~PendingPenalty() { Paid(); }
    // A copy would take the same penalty off the count twice.
    PendingPenalty(const PendingPenalty&) = delete;
    PendingPenalty& operator=(const PendingPenalty&) = delete;
};
}  // namespace

engine::Sequence BoardScript::PayPenalty(int side, float delay) {
    PendingPenalty pending(m_penaltiesPending);
    for (const auto& listener : m_penaltyListeners) listener();
    co_await engine::WaitRealtime(delay);
    if (engine::Object* piece = PieceObject(m_match.PayPenalty(side))) {
        updateScore();
        tokanMoveCenterAnim(piece);
    }
    pending.Paid();
    if (m_penaltiesPending > 0) co_return;
    SendSparedToTray();
    // A flight that landed while penalties were pending had its winner held
    // back; with the last one paid, the score decides.
    if (std::exchange(m_winnerHeld, false)) displayWinner();
}

void BoardScript::SendSparedToTray() {
    // Still credited, it would stay in its pocket for good, and with no flight to
    // land nothing would declare a winner it made.
    std::vector<engine::Object*> due;
    due.swap(m_dueForPenalty);
    for (engine::Object* piece : due) {
        if (!IsCredited(piece)) continue;
        if (Tokan* t = piece->GetComponent<Tokan>()) t->tokanInPoketMoveTokan();
    }
}

void BoardScript::tokanMoveCenterAnim(engine::Object* piece) {
    if (!piece) return;
    Tokan* tokan = piece->GetComponent<Tokan>();
    engine::Vector3 spot;  // the centre, under the ring
    if (tokan) {
        // A piece taken back must not go on to a tray it was about to fly to.
        tokan->StopSequence("MoveTokan");
        engine::Tweens().CancelAll(piece);
        // It lands clear of every piece on the table and of those on their way back.
        if (engine::Object* ring = piece->Parent()) {
            std::vector<engine::Vector2> taken;
            for (Tokan* other : AllTokans)
                if (other != tokan && other->IsInvoking("ResetTokan"))
                    taken.push_back(ring->TransformPoint(other->returnSpot).XY());
            float clearance = 0;
            // Its size on the table, not in the tray it may be shrunk to.
            if (auto* c = tokan->Collider()) {
                const engine::Vector3 scale = ring->LossyScale();
                clearance = 2 * c->Radius() * std::max(std::fabs(scale.x), std::fabs(scale.y));
            }
            const engine::Vector2 free = m_table->FreeSpot(ring->Position().XY(), clearance, taken);
            spot = ring->InverseTransformPoint({free.x, free.y, ring->Position().z});
            spot.z = 0;
        }
        tokan->returnSpot = spot;
        engine::Ref<Tokan> t(tokan);
        // Its body comes back as it lands, not on the way, where it would push
        // whatever it passes over.
        tokan->Invoke(
            "ResetTokan",
            [t] {
                if (t) t->ResetTokan();
            },
            kReturnDelay + kReturnFlight);
    }
    engine::Tweens().MoveLocal(piece, spot, kReturnFlight).SetDelay(kReturnDelay);
    engine::Tweens().Scale(piece, engine::Vector3::One(), 0.4f).SetDelay(0.5f);
    Invoke(
        "playPanelySound", [this] { playPanelySound(); }, 0.5f);
}

void BoardScript::playPanelySound() {
    PlayMenuSound(SoundId::PieceReturns);
}

// --- Match end, fouls and menu -------------------------------------------------

void BoardScript::displayWinner() {
    GS* gs = GS::Inst();
    const int winner = m_match.Winner();
    if (winner < 0) return;
    // A flight that lands during the next shot sees that shot's drops already
    // credited; they may still be taken back when it resolves. The winning
    // piece's own flight declares the winner once its shot is resolved.
    if (isAddedForce) return;
    // A penalty still to be paid may take the winning score back under the
    // target: the last one to be paid asks again.
    if (m_penaltiesPending > 0) {
        m_winnerHeld = true;
        return;
    }

    m_match.StopClock();
    ShowClocks();
    CancelInvoke(kTurnTimer);

    const bool bottomWon = winner == 0;
    RecordMatchResult(Mode(), gs && gs->isComputer, bottomWon, static_cast<int>(m_match.Credits(0).size()));
    for (const auto& listener : m_winnerListeners) listener(bottomWon);
    const bool advert = engine::Rng().Range(0, 100) < kInterstitialChance;
    if (WinnerPopup && !WinnerPopup->ActiveSelf()) m_winnerShownAt = engine::GameTime().time;
    Show(WinnerPopup, true);
    PlayMenuSound(SoundId::MatchWon);
    // The result is read before an advert hides it; a draw while one already
    // waits changes nothing.
    if (advert && !IsInvoking(kWinnerAdvert)) {
        const double due = m_winnerShownAt + kResultSecondsBeforeAdvert - engine::GameTime().time;
        Invoke(
            kWinnerAdvert, [this] { ShowWinnerAdvert(); }, static_cast<float>(std::max(0.0, due)));
    }
}

void BoardScript::ShowWinnerAdvert() {
    if (AdsManager::Inst()) AdsManager::Inst()->showInterstitialAd();
}

void BoardScript::onPlayingBtnClick(const std::string& str) {
    PlayMenuSound(SoundId::ButtonTap);
    GS* gs = GS::Inst();
    if (str == "back") {
        showAlertPopup(true);
    } else if (str == "setting") {
        if (gs && gs->Settings) GetObject().GetEngine().Instantiate(gs->Settings, GetObject().Parent());
    } else if (str == "restart" || str == "leave") {
        // A player quicker than the wait still gets the match end's advert it drew.
        if (IsInvoking(kWinnerAdvert)) {
            CancelInvoke(kWinnerAdvert);
            ShowWinnerAdvert();
        }
        if (gs) gs->LoadNextScene(str == "restart" ? scenenames::kPlaying : scenenames::kDashboard);
    } else if (str == "leaveCancel") {
        showAlertPopup(false);
    }
}

void BoardScript::showAlertPopup(bool value) {
    if (!AlertPopup || !AlertBgPopup) return;
    if (value) {
        AlertPopup->SetActive(true);
        // Opening starts from nothing and grows. Closing skips this block, so the pop-up shrinks
        // from its present size and is switched off only when the tween completes.
        AlertBgPopup->SetLocalScale(engine::Vector3::Zero());
    }
    // The scene may be left while the tween runs; the reference lets the callback notice that the
    // board is gone.
    engine::Ref<BoardScript> self(this);
    engine::Tweens()
        .Scale(AlertBgPopup, value ? engine::Vector3::One() : engine::Vector3::Zero(), 0.3f)
        .SetEase(value ? engine::Ease::OutBack : engine::Ease::InBack)
        .OnComplete([self, value] {
            if (self) self->OnAlertPopupAnim(value);
        });
}

void BoardScript::OnAlertPopupAnim(bool value) {
    Show(AlertPopup, value);
}
