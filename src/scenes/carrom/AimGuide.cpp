/*
 * Turns the table's aim result into two lines and a ghost outline, worked out anew on each Update.
 * Wanted decides whether a guide is due; if it is not, or the aim meets nothing, Hide switches all
 * the drawings off together.
 */
#include "scenes/carrom/AimGuide.h"

#include "app_state/GS.h"
#include "carrom/BoardScript.h"
#include "carrom/Striker.h"
#include "engine/Object.h"

namespace scenes {

namespace {
// Without a GS instance the setting counts as on.
bool Wanted(const BoardScript& b) {
    const GS* gs = GS::Inst();
    return (!gs || gs->isAimGuide) && b._isDrag && !b._isComputerTurn && b.striker &&
           !b.RemotePlays(b.First_Turn);
}
void SetLine(engine::LineRenderer* line, engine::Vector2 a, engine::Vector2 b) {
    if (!line) return;
    line->GetObject().SetActive(true);
    line->SetPositionCount(2);
    line->SetPosition(0, {a.x, a.y, 0});
    line->SetPosition(1, {b.x, b.y, 0});
}
void HideLine(engine::LineRenderer* line) {
    if (line) line->GetObject().SetActive(false);
}
}  // namespace

void AimGuide::Update() {
    const BoardScript* b = board.Get();
    if (!b || !Wanted(*b)) {
        Hide();
        return;
    }
    const engine::Vector2 dir = b->striker->GetObject().Up().XY().Normalized();
    m_path = b->table().Aim(dir);
    if (m_path.meets == carrom::AimPath::Meets::Nothing) {
        Hide();
        return;
    }
    m_showing = true;
    // Between the two outlines: the line never runs under the striker or its ghost.
    const float r = m_path.striker;
    const engine::Vector2 start = m_path.from + dir * r, end = m_path.ghost - dir * r;
    // When the two outlines overlap, the segment would point backwards: with r 0.3 and the ghost
    // 0.5 ahead, end - start is -0.1 along dir, so the line is hidden.
    if (engine::Vector2::Dot(end - start, dir) > 0)
        SetLine(path, start, end);
    else
        HideLine(path);
    if (ghost) {
        ghost->SetActive(true);
        ghost->SetPosition({m_path.ghost.x, m_path.ghost.y, ghost->Position().z});
    }
    switch (m_path.meets) {
        case carrom::AimPath::Meets::Piece: {
            // From the piece's far edge on (the touch is on its near edge), along the line of centres.
            const engine::Vector2 centre = b->table().Piece(m_path.piece).position;
            // Mirrors the contact through the centre: centre x 2 and contact x 1.75 give 2.25.
            const engine::Vector2 from = centre * 2 - m_path.contact;
            SetLine(onward, from, from + m_path.onward * onwardLength);
            break;
        }
        case carrom::AimPath::Meets::Frame:
            // Starts at the ghost's rim, so the visible part is still onwardLength long.
            SetLine(onward, m_path.ghost + m_path.onward * r,
                    m_path.ghost + m_path.onward * (r + onwardLength));
            break;
        default:
            // An earlier frame may have left this line active.
            HideLine(onward);
            break;
    }
}

// m_path keeps its last value, so Path() describes the current aim only while Showing() is true.
void AimGuide::Hide() {
    m_showing = false;
    HideLine(path);
    HideLine(onward);
    if (ghost) ghost->SetActive(false);
}

}  // namespace scenes
