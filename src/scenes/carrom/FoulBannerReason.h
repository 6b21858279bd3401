#pragma once
// The line under the foul banner's word that says why: the striker went into
// a pocket, a side's last piece went before the queen was won, and so on. The
// reason is the rules' own (the board's last resolution), never worked out
// again here.
#include <string>

#include "carrom/ShotResolution.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/ui/Text.h"

class BoardScript;

namespace scenes {

class FoulBannerReason : public engine::Component {
public:
    engine::Ref<BoardScript> board;
    engine::Object* strip = nullptr;  // under the word; hidden when there is no reason to give
    engine::Text* text = nullptr;

    static std::string Words(rules::FoulReason reason);
    // The banner unfolds as the resolution starts its penalties: the line follows it.
    void OnEnable() override { Update(); }
    void Update() override;
};

}  // namespace scenes
