#pragma once
// A row of items that the pointer drags sideways: the object carrying it is
// the viewport (its Graphic takes the drag), `content` the strip whose local x
// moves. On release the strip settles with an item at the centre. Items whose
// centre lies outside the viewport's half width are switched off: the
// renderer has no clipping, and a row must not spill past its pop-up.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Input.h"

namespace engine {

class ScrollRow : public Component {
public:
    Ref<Object> content;    // children are the items, laid out along local x from 0
    float spacing = 260;    // canvas units between item centres
    float halfWidth = 420;  // canvas units either side of the centre that show items

    // Scroll so that item `index` sits at the centre (no animation).
    void CenterOn(int index);
    // The same, sliding there as a released drag settles.
    void ScrollTo(int index);
    int CenteredIndex() const;

    bool HandlesDrag() const override { return true; }
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;
    void Start() override;
    void Cull();
    void Update() override { Cull(); }

private:
    float LocalX(const PointerEvent& e) const;
    int ItemCount() const;
    void SetOffset(float x);
    float m_grabOffset = 0;  // content x minus pointer x at the grab
};

}  // namespace engine
