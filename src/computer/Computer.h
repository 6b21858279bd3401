#pragma once
// The computer opponent: plans and plays the top side's shot.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Handle.h"
#include "platform/Sequence.h"
#include "platform/physics/Physics2D.h"

class Tokan;
class Striker;

class Computer : public engine::Component {
public:
    static Computer* Inst;
    std::vector<engine::Object*> pokets;  // the order decides ties between pockets

    void TakeTurn();
    Tokan* GetClosestEnemy(const std::vector<engine::Object*>& enemies, const engine::Object& from) const;

    void Awake() override;
    void OnDestroy() override;
};
