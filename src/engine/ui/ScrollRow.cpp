/*
 * Scrolls a strip whose local x is minus the centred index times spacing, so later items need more
 * negative offsets. Dragging and CenterOn go through SetOffset, which clamps and culls at once.
 * ScrollTo and a release tween the strip directly, and the cull in Update keeps item visibility in
 * step.
 */
#include "engine/ui/ScrollRow.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Camera.h"

namespace engine {

namespace {
constexpr float kSettleSeconds = 0.25f;
}  // namespace

int ScrollRow::ItemCount() const {
    Object* c = content.Get();
    return c ? static_cast<int>(c->Children().size()) : 0;
}

float ScrollRow::LocalX(const PointerEvent& e) const {
    Camera* camera = Camera::Main();
    if (!camera) return 0;
    Vector3 world = camera->ScreenToWorldPoint({e.position.x, e.position.y, 0});
    return GetObject().InverseTransformPoint(world).x;
}

void ScrollRow::SetOffset(float x) {
    Object* c = content.Get();
    if (!c) return;
    // The first item can come to the centre, and the last; no further.
    const float last = static_cast<float>(std::max(ItemCount() - 1, 0)) * spacing;
    Vector3 p = c->LocalPosition();
    p.x = std::clamp(x, -last, 0.0f);
    c->SetLocalPosition(p);
    Cull();
}

void ScrollRow::CenterOn(int index) {
    if (Object* c = content.Get()) Tweens().CancelAll(c);
    SetOffset(-static_cast<float>(index) * spacing);
}

void ScrollRow::ScrollTo(int index) {
    Object* c = content.Get();
    if (!c) return;
    Tweens().CancelAll(c);
    Vector3 to = c->LocalPosition();
    to.x = -static_cast<float>(std::clamp(index, 0, std::max(ItemCount() - 1, 0))) * spacing;
    // OutBack runs past its target before settling; moving the strip without SetOffset lets that
    // overshoot show even at the end items.
    Tweens().MoveLocal(c, to, kSettleSeconds).SetEase(Ease::OutBack);
}

int ScrollRow::CenteredIndex() const {
    Object* c = content.Get();
    if (!c || spacing <= 0) return 0;
    // At spacing 260, a strip at -400 gives 1.54, which rounds to item 2; an empty row gives 0.
    return std::clamp(static_cast<int>(std::lround(-c->LocalPosition().x / spacing)), 0,
                      std::max(ItemCount() - 1, 0));
}

void ScrollRow::Start() {
    Cull();
}

void ScrollRow::OnBeginDrag(PointerEvent& e) {
    Object* c = content.Get();
    if (!c) return;
    // A settle still running would pull the strip away from the pointer, so it ends before the
    // grab offset is measured.
    Tweens().CancelAll(c);
    m_grabOffset = c->LocalPosition().x - LocalX(e);
}

void ScrollRow::OnDrag(PointerEvent& e) {
    SetOffset(LocalX(e) + m_grabOffset);
}

void ScrollRow::OnEndDrag(PointerEvent&) {
    Object* c = content.Get();
    if (!c) return;
    Vector3 to = c->LocalPosition();
    to.x = -static_cast<float>(CenteredIndex()) * spacing;
    Tweens().MoveLocal(c, to, kSettleSeconds).SetEase(Ease::OutBack);
}

void ScrollRow::Cull() {
    Object* c = content.Get();
    if (!c) return;
    // With the default sizes and an offset of -520, items 1 to 3 lie at -260, 0 and 260 and show;
    // items 0 and 4 lie 520 out and are switched off.
    const float offset = c->LocalPosition().x;
    for (Object* item : c->Children()) {
        const float x = item->LocalPosition().x + offset;
        item->SetActive(std::fabs(x) <= halfWidth);
    }
}

}  // namespace engine
