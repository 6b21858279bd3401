#pragma once
// The computer opponent: plans and plays the top side's shot. Planning picks
// the pieces it may aim at and orders them; the line search sweeps the top
// baseline for a spot from which the first object struck would run into a
// pocket; the shot then glides the striker there, shows aim and power and
// pushes the striker for one physics step.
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

    // How often the computer lets the board's placement correction clear an
    // overlapping striker and plans again before it gives the turn away.
    static constexpr int kMaxReplans = 3;

    void TakeTurn();
    Tokan* GetClosestEnemy(const std::vector<engine::Object*>& enemies, const engine::Object& from) const;

    // --- The planning steps, public for tests and the benchmark -------------
    std::vector<engine::Object*> Candidates() const;
    bool IsEligible(const Tokan& t) const;
    std::vector<Tokan*> BuildTargetList(const std::vector<engine::Object*>& candidates) const;

    struct Ray2D {
        engine::Vector2 origin, direction;
    };
    struct SearchState {
        std::vector<Tokan*> AllPoketNearest;
        Tokan* tokan = nullptr;
        std::string strPoketTag;
        float oldValue = 0;
        Ray2D ray;
        engine::RaycastHit2D hit;
        engine::RaycastHit2D poket;  // distance 0 when no pocket was found
        bool sweepingLeft = true;
        bool giveUp = false;
        std::vector<float> evaluated;  // slider values evaluated, in order (tests)
    };
    enum class Outcome { LineAccepted, NoObstacle };
    // Runs the whole line search synchronously from "next target". The sweep
    // works out the striker's place for each slider value instead of moving it
    // there, casts one ray for the struck object and one for its path, keeping
    // only the nearest of what the rule needs, and answers the second pocket
    // kind's sweep from the first's casts. It ends with the slider and the
    // striker where the step-by-step sweep would leave them.
    Outcome LineSearch(SearchState& s);
    // Casts made by the last LineSearch (the benchmark's count).
    int lastSearchCasts = 0;
    static float PowerFromInput(float input);  // 0.45..1; random below 0.45
    static float ForceFactor(float f);

    void Awake() override;
    void OnDestroy() override;

    int shotsTaken = 0;  // for the harness
    int fallbacks = 0;   // turns the computer could not plan normally

private:
    engine::Sequence ThrowStriker(std::vector<engine::Object*> myTransforms);
    engine::Sequence Replan();
    struct LinePlan;
    void UpdateValue(float value);
    void computerSlider(float val);
    bool StrikerBlocked() const;
    bool Evaluate(SearchState& s, LinePlan& plan, bool& noObstacle);
    // When no line can be planned: aim at the nearest piece, or pass.
    void FallbackShot();
    int m_replans = 0;
};
