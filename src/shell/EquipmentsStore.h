#pragma once
// The equipment store: the pop-up in which the player picks the match's
// striker, pieces and board. Every change is paid for with a rewarded video
// watched to its end: choosing a skin other than the one in use opens an
// alert that offers the video, and the skin is applied to GS only when the
// advert façade reports the video completed. Nothing is remembered as
// unlocked. Made from the template GS::EquipmentsStore under the dashboard
// and destroyed when closed (30 in 100 closes show an interstitial first).
//
// The template decides the layout; the store expects three tab pages, one
// marker per tab, and cells whose "selected" marker is their first child
// (strikers, pieces) or second child (boards).
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class EquipmentsStore : public engine::Component {
public:
    static EquipmentsStore* Inst() { return engine::Current<EquipmentsStore>::Get(); }

    // --- Scene data (the template) ------------------------------------------------
    std::vector<engine::Object*> _strickerCells;  // cell i stands for GS::Strikers[i]
    std::vector<engine::Object*> _piecesCells;    // cell i stands for GS::Tokans[i]
    std::vector<engine::Object*> _boardsCells;    // cell i stands for GS::Boards[i]
    std::vector<engine::Object*> storeObjs;       // the three tab pages, by tab number
    std::vector<engine::Image*> tabImages;        // no operation reads it
    std::vector<engine::SpritePtr> toggleSprite;  // no operation reads it
    std::vector<engine::Object*> activeLines;     // the marker of the active tab, by tab number
    engine::Object* _alertUI = nullptr;           // the alert's backdrop; shown and hidden by scale
    engine::Object* _alertPopup = nullptr;        // the alert's box; grows in
    engine::Text* _watchMsg = nullptr;

    // --- State: the skin waiting for a video; -1 = none ---------------------------
    int32_t StrikerIndex = -1;
    int32_t TokanIndex = -1;
    int32_t BoardIndex = -1;

    // Texts of the store.
    static constexpr const char* kNoVideoMsg = "Video ad not available. Please try after some time!";
    static constexpr const char* kWatchStrikerMsg = "Watch the video ad to get the new striker!";
    static constexpr const char* kWatchPieceMsg = "Watch the video ad to get the new piece!";
    static constexpr const char* kWatchBoardMsg = "Watch the video ad to get the new board!";
    static constexpr const char* kStrikerChangedMsg = "Striker Successfully Changed";
    static constexpr const char* kPieceChangedMsg = "Piece Successfully Changed";
    static constexpr const char* kBoardChangedMsg = "Board Successfully Changed";
    static constexpr int kToastDuration = 2;
    static constexpr int kInterstitialChance = 30;  // in 100, on closing the store

    // --- Bound to the template's controls -----------------------------------------------
    void onTabBtn(int32_t value);
    void onStoreBtn(const std::string& str);
    void OnSetStriker(int32_t index);
    void OnSetToken(int32_t index);
    void OnSetBoard(int32_t index);
    void onAlertPopupClick(const std::string& str);

    // --- Internal ----------------------------------------------------------------------
    void updateSelectedStriker();
    void updateSelectedPiece();
    void updateSelectedBoard();
    void rewardVideoCompleteCallback();

    // Whether the alert is open (the template holds it at scale 0).
    bool AlertOpen() const;
    // Esc: closes the alert if it is open, else the store.
    void OnBack();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // A choice of the kind compared with `inUse`, waiting in `pending`.
    void Choose(int32_t index, int32_t inUse, int32_t& pending, const char* alertText);
    void HideAlert();
};
