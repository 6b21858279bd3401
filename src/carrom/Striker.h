#pragma once
// The striker: placed on its side's baseline, aimed by pulling back from it,
// and shot. While it is being placed its collider is a trigger, so it can tell
// when it overlaps a piece without pushing it. How it moves once shot is the
// table's (carrom/Table.h); this is its aim ring, pointer, line and sounds.
#include "backends/audio/Audio.h"
#include "backends/physics/Physics2D.h"
#include "carrom/Table.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Handle.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Input.h"
#include "engine/ui/LineRenderer.h"
#include "ids/SoundId.h"

class Striker : public engine::Component {
public:
    static Striker* Inst() { return engine::Current<Striker>::Get(); }
    static constexpr float kStopSpeed = carrom::Table::kStrikerStopSpeed;

    engine::Rigidbody2D* rb = nullptr;
    engine::Camera* cam = nullptr;
    engine::Object* strikerRotaterRect = nullptr;  // aim ring, scaled with strength
    engine::Object* pointIndicatorRect = nullptr;  // strength pointer, its height follows strength
    float strikerRange[2] = {1.0f, 2.0f};
    float indicatorRange[2] = {0.0f, 300.0f};
    engine::Object* canvas = nullptr;
    engine::Object* disabledImg = nullptr;  // "cannot shoot here" marker
    engine::Object* turnGlow = nullptr;
    carrom::Table* table = nullptr;        // the table it is shot on
    engine::Object* _linePoint = nullptr;  // origin and direction of the short aim line
    engine::LineRenderer* _lineRender = nullptr;
    bool isFoul = false;  // pocketed this shot (set once its drop has been shown)
    engine::SoundSource* _sound = nullptr;
    engine::Object* _strikerRect = nullptr;  // the striker's own rectangle; nothing reads it yet
    bool isStrickerTap = false;
    float _scaleFactor = 0;
    float _factor = 0.01f;

    // Shot and not yet stopped or pocketed.
    bool isAddedForce() const { return table && table->StrikerLive(); }
    // Moving, or dropping into a pocket and not yet shown there.
    bool isMove() const { return table && table->StrikerMoving(); }
    // Its drop into a pocket has been shown: a foul of this shot.
    void Pocketed();

    float getScaleFactor() const { return _scaleFactor; }
    void PlaySFX(SoundId id);
    void indicateDirection(float value);
    void disableIndication();
    engine::CircleCollider2D* Collider() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const engine::Collision2D& collision) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

    bool HandlesPointer() const override { return true; }
    void OnPointerDown(engine::PointerEvent&) override { isStrickerTap = true; }
    void OnPointerUp(engine::PointerEvent&) override {}
};
