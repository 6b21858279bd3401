/*
 * Plays one side as a state machine that Update moves on frame by frame, sending pointer events to
 * the event system. A turn runs from a press on the slider (Begin) through its lift, a wait for
 * the striker to stand free, a press on the striker and a stepped drag to the release. The points
 * worked out in one phase are kept in members for the later ones, so the phases depend on their
 * order. Position, aim and strength are drawn from engine::Rng, so adding or reordering draws
 * changes what a seed replays.
 */
#include "app/harness/Autoplay.h"

#include <spdlog/spdlog.h>

#include "app_state/GS.h"
#include "carrom/BoardScript.h"
#include "carrom/RuleNumbers.h"
#include "carrom/Striker.h"
#include "carrom/Tokan.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "engine/ui/Slider.h"
#include "engine/ui/ViewTurn.h"

namespace {
constexpr int kDragSteps = 6;  // pointer moves between press and release
}  // namespace

engine::Vector2 AutoplayPlayer::ScreenOf(engine::Vector3 world, const engine::Object& seenIn) const {
    engine::Camera* cam = engine::Camera::Main();
    return cam ? cam->WorldToScreenPoint(world, seenIn).XY() : engine::Vector2{};
}

// Gives a unit direction in world space. With the default chance about 6 shots in 10 go straight
// at a random active piece, with no thought for pockets; the rest, and those with no piece to aim
// at, take a random angle.
engine::Vector2 AutoplayPlayer::ChooseDirection() const {
    BoardScript* bs = BoardScript::Inst();
    engine::Vector2 from = bs->striker->GetObject().Position().XY();
    const float forward = side == 0 ? 1.0f : -1.0f;
    if (engine::Rng().Value() < aimAtPieceChance) {
        std::vector<engine::Vector2> targets;
        for (Tokan* t : bs->AllTokans)
            if (t->rg && t->GetObject().ActiveInHierarchy())
                targets.push_back(t->GetObject().Position().XY());
        if (!targets.empty()) {
            engine::Vector2 to =
                targets[static_cast<size_t>(engine::Rng().Range(0, static_cast<int>(targets.size())))];
            engine::Vector2 d = (to - from).Normalized();
            // A piece exactly at the striker's position gives no direction, so the random angle
            // below is used instead.
            if (d.SqrLength() > 0) return d;
        }
    }
    // Up the table for the bottom side, down it for the top, within 70 degrees of straight.
    float angle = engine::Rng().Range(-70.0f, 70.0f);
    return engine::Rotate({0, forward}, angle);
}

void AutoplayPlayer::Begin() {
    BoardScript* bs = BoardScript::Inst();
    engine::Slider* slider = side == 0 ? bs->bottomSlider : bs->topSlider;
    float value = engine::Rng().Range(0.0f, 1.0f);
    // Press the slider's track where the striker should stand.
    engine::Object& so = slider->GetObject();
    // Maps 0..1 to an offset from the track's centre: 0.25 lands a quarter of the track's width to
    // the left of it in local x.
    engine::Vector3 worldPoint = so.TransformPoint({(value - 0.5f) * slider->trackWidth, 0, 0});
    m_press = ScreenOf(worldPoint, so);
    engine::EventSystem::Current()->PointerDown(m_press);
    m_phase = Phase::Sliding;
    // Sliding counts this down before it acts, so the lift comes on the second Update after the
    // press.
    m_wait = 2;
}

void AutoplayPlayer::Update() {
    BoardScript* bs = BoardScript::Inst();
    engine::EventSystem* input = engine::EventSystem::Current();
    if (!bs || !bs->striker || !input) return;
    bool myTurn = bs->First_Turn == side && bs->_isPlayerTurn && !bs->_isComputerTurn && !bs->IsMatchOver();
    if (engine::GameTime().frameCount % 120 == 0)
        spdlog::trace("autoplay {}: my turn {} phase {} started {} drag {}", side, myTurn,
                      static_cast<int>(m_phase), bs->_isTurnStarted, bs->_isDrag);
    // Losing the turn resets the player, but Releasing still runs, because its PointerUp ends the
    // drag.
    if (!myTurn && m_phase != Phase::Releasing) {
        m_phase = Phase::Idle;
        return;
    }
    switch (m_phase) {
        case Phase::Idle:
            if (bs->_isTurnStarted && !bs->_isDrag && !bs->WinnerPopup->ActiveSelf()) Begin();
            break;
        case Phase::Sliding:
            if (--m_wait > 0) break;
            input->PointerUp(m_press);
            m_phase = Phase::Settling;
            m_wait = 240;  // the board's sweep moves a striker placed over a piece
            break;
        case Phase::Settling: {
            bool blocked = bs->striker->disabledImg && bs->striker->disabledImg->ActiveSelf();
            // The count goes down only while the striker is blocked. A free striker is shot at
            // once; one still blocked after 240 frames is shot anyway.
            if (blocked && --m_wait > 0) break;
            engine::Object& so = bs->striker->GetObject();
            // The pull as seen: reversed on a table turned for the top seat.
            const engine::Vector2 dir = engine::ViewTurn::ShownDirection(so, ChooseDirection());
            float strength = engine::Rng().Range(minStrength, 1.0f);
            engine::Camera* cam = engine::Camera::Main();
            engine::Vector3 strikerWorld = so.Position();
            // Pixels per world unit on this screen, to turn a pull length into a pointer move.
            float ppu = (cam->WorldToScreenPoint(strikerWorld + engine::Vector3{0, 1, 0}) -
                         cam->WorldToScreenPoint(strikerWorld))
                            .Length();
            m_press = ScreenOf(strikerWorld, so);
            // The drag begins just past the threshold; the strength counts from there.
            m_begin = m_press - dir * (input->dragThreshold + 2);
            // The pointer moves against the shot, hence the minus. Strength 0.5 pulls half of
            // kFullPull world units, turned into pixels by ppu.
            m_target = m_begin - dir * (strength * rules::kFullPull * ppu);
            input->PointerDown(m_press);
            spdlog::debug(
                "autoplay {}: press at ({:.0f}, {:.0f}) striker at ({:.2f}, {:.2f}) strength {:.2f}", side,
                m_press.x, m_press.y, strikerWorld.x, strikerWorld.y, strength);
            m_phase = Phase::Pressing;
            break;
        }
        case Phase::Pressing:
            input->PointerMove(m_begin);
            m_phase = Phase::Dragging;
            m_step = 0;
            break;
        case Phase::Dragging: {
            ++m_step;
            // Runs from 1/6 to 6/6, so the last move lands on m_target, where the next frame lifts
            // the pointer.
            float t = static_cast<float>(m_step) / kDragSteps;
            input->PointerMove(m_begin + (m_target - m_begin) * t);
            if (m_step >= kDragSteps) m_phase = Phase::Releasing;
            break;
        }
        case Phase::Releasing:
            spdlog::debug("autoplay {}: release, drag {} tap {} force {:.2f}", side, bs->_isDrag,
                          bs->striker->isStrickerTap, bs->_forceVal);
            input->PointerUp(m_target);
            ++m_shots;
            m_phase = Phase::Idle;
            break;
    }
}
