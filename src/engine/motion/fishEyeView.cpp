#include "engine/motion/fishEyeView.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"

void fishEyeView::Awake() {
    myWidget = &GetObject();
    Apply();
}

void fishEyeView::FixedUpdate() {
    Apply();
}

void fishEyeView::Apply() {
    if (!myWidget) return;
    dist = std::clamp(std::fabs(myWidget->Position().x), 0.0f, std::max(widthLimit, 0.0f));
    // A zero limit has no distance to shrink over: the element is at the limit at once.
    const float t = widthLimit > 0 ? dist / widthLimit : 1.0f;
    const float s = 1.0f + (downScale - 1.0f) * t;
    myWidget->SetLocalScale({s, s, s});
}
