#pragma once
// The rate-us pop-up, a copy of GS's template opened by the dashboard's
// re-entry schedule and by an offline "rate" in the settings. The stars are
// for show; "submit" stores that the user rated (with the date, flushed at
// once) and opens the store page; "close" stores nothing.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

class RateUs : public engine::Component {
public:
    static RateUs* Inst() { return engine::Current<RateUs>::Get(); }

    // --- Template data --------------------------------------------------------
    std::vector<engine::Image*> star;        // the five stars, left to right
    std::vector<engine::Image*> starShadow;  // each star's shadow, same order
    std::vector<engine::Color> _clr;         // [0] unlit, [1] lit
    engine::Object* _blurBG = nullptr;       // the backdrop and panel that grow
    engine::Object* closeBtn = nullptr;

    static constexpr int kStars = 5;

    void OnStarClick(int _star);
    void OnrateUsClick(const std::string& str);
    void onCloseScreen();
    void CloseScreen();
    bool Closing() const { return m_closing; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool m_closing = false;
};
