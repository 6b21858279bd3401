#include "computer/Computer.h"

#include "carrom/Tokan.h"
#include "platform/Object.h"

Computer* Computer::Inst = nullptr;

void Computer::Awake() { Inst = this; }

void Computer::OnDestroy() {
    if (Inst == this) Inst = nullptr;
}

Tokan* Computer::GetClosestEnemy(const std::vector<engine::Object*>& enemies, const engine::Object& from) const {
    Tokan* best = nullptr;
    float bestDistance = 0;
    for (engine::Object* e : enemies) {
        float d = engine::Vector3::Distance(e->Position(), from.Position());
        if (!best || d < bestDistance) {
            best = e->GetComponent<Tokan>();
            bestDistance = d;
        }
    }
    return best;
}

void Computer::TakeTurn() {}
