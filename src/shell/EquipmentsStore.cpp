/*
 * Lets the player pick a skin, offers a rewarded video for it and applies the pick to GS when the
 * reward arrives. Choose notes the pick in one of three pending indices and opens the alert; its
 * "watch" button registers rewardVideoCompleteCallback and shows the video. The callback finds the
 * pending index that is set, copies it with its sprite into GS, and redraws the marks from there.
 * Changing tabs clears all three indices, which keeps picks of different kinds from waiting
 * together.
 */
#include "shell/EquipmentsStore.h"

#include <memory>

#include "app_state/GS.h"
#include "app_state/ToastHelper.h"
#include "engine/Engine.h"
#include "engine/Handle.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "services/AdsManager.h"

namespace {

// Marks, among `cells`, only the one at `selected`: its marker child is active.
void Mark(const std::vector<engine::Object*>& cells, int32_t selected, size_t markerChild) {
    // A cell that is missing or has too few children is skipped. A `selected` that matches no cell
    // leaves them all unmarked.
    for (size_t i = 0; i < cells.size(); ++i) {
        engine::Object* cell = cells[i];
        if (!cell || cell->Children().size() <= markerChild) continue;
        cell->Children()[markerChild]->SetActive(static_cast<int32_t>(i) == selected);
    }
}

void Toast(const char* text) {
    ToastPlugin::ToastHelper::ShowToast(text, EquipmentsStore::kToastDuration);
}

// An index outside the list, -1 included, gives an empty T, a null pointer for the object lists,
// so callers need no bounds check of their own.
template <class T>
T At(const std::vector<T>& list, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)] : T{};
}

}  // namespace

void EquipmentsStore::Awake() {
    engine::Current<EquipmentsStore>::Set(*this);
}

void EquipmentsStore::OnDestroy() {
    engine::Current<EquipmentsStore>::Clear(*this);
}

void EquipmentsStore::Start() {
    onTabBtn(0);
    updateSelectedStriker();
    updateSelectedPiece();
    updateSelectedBoard();
}

void EquipmentsStore::onTabBtn(int32_t value) {
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
    // rewardVideoCompleteCallback applies only the first kind it finds pending, so a pick left
    // over from another tab could be applied in place of the new one. A pick cleared here before
    // its reward arrives is not applied.
    StrikerIndex = TokanIndex = BoardIndex = -1;
    for (int32_t i = 0; i < 3; ++i) {
        if (engine::Object* page = At(storeObjs, i)) page->SetActive(i == value);
        if (engine::Object* line = At(activeLines, i)) line->SetActive(i == value);
    }
}

void EquipmentsStore::updateSelectedStriker() {
    if (GS::Inst()) Mark(_strickerCells, GS::Inst()->StrikerIndex, 0);
}

void EquipmentsStore::updateSelectedPiece() {
    if (GS::Inst()) Mark(_piecesCells, GS::Inst()->TokanIndex, 0);
}

void EquipmentsStore::updateSelectedBoard() {
    if (GS::Inst()) Mark(_boardsCells, GS::Inst()->BoardIndex, 1);
}

void EquipmentsStore::OnSetStriker(int32_t index) {
    if (GS::Inst()) Choose(index, GS::Inst()->StrikerIndex, StrikerIndex, kWatchStrikerMsg);
}

void EquipmentsStore::OnSetToken(int32_t index) {
    if (GS::Inst()) Choose(index, GS::Inst()->TokanIndex, TokanIndex, kWatchPieceMsg);
}

void EquipmentsStore::OnSetBoard(int32_t index) {
    if (GS::Inst()) Choose(index, GS::Inst()->BoardIndex, BoardIndex, kWatchBoardMsg);
}

// `pending` refers to the store's own index for that kind, so the pick is still there when the
// reward comes. GS is used unchecked because the three OnSet methods test it first.
void EquipmentsStore::Choose(int32_t index, int32_t inUse, int32_t& pending, const char* alertText) {
    if (index == inUse) return;  // the skin in use: no sound, no alert
    GS::Inst()->PlaySFX(SoundId::ButtonTap);
    pending = index;
    if (!AdsManager::Inst() || !AdsManager::Inst()->isRewardAdAvailable()) {
        Toast(kNoVideoMsg);
        return;
    }
    if (_watchMsg) _watchMsg->text = alertText;
    // The backdrop appears at full size at once while the box grows over 0.3 seconds.
    if (_alertUI) _alertUI->SetLocalScale({1, 1, 1});
    if (_alertPopup) engine::Tweens().Scale(_alertPopup, {1, 1, 1}, 0.3f).SetEase(engine::Ease::OutExpo);
}

void EquipmentsStore::onAlertPopupClick(const std::string& str) {
    if (str == "watch") {
        if (!AdsManager::Inst()) return;
        engine::Ref<EquipmentsStore> self(this);
        // The handler outlives nothing: a store closed while its video plays is
        // gone when the reward arrives, and the reward then changes nothing.
        AdsManager::Inst()->onRewardCompletCallback = [self] {
            if (EquipmentsStore* store = self.Get()) store->rewardVideoCompleteCallback();
        };
        AdsManager::Inst()->showRewardAd();
    } else if (str == "close") {
        HideAlert();
    }
}

void EquipmentsStore::HideAlert() {
    // A grow-in still running would open it again.
    if (_alertPopup) engine::Tweens().CancelAll(_alertPopup);
    if (_alertUI) _alertUI->SetLocalScale({0, 0, 0});
    if (_alertPopup) _alertPopup->SetLocalScale({0, 0, 0});
}

// Reads the backdrop and not the box, because the box is still at scale 0 when its growth begins.
bool EquipmentsStore::AlertOpen() const {
    return _alertUI && _alertUI->LocalScale().x > 0;
}

void EquipmentsStore::rewardVideoCompleteCallback() {
    HideAlert();
    GS* gs = GS::Inst();
    if (!gs) return;
    // The index in GS must change before the matching update call, which reads it back to place
    // the mark. With nothing pending, the reward only closes the alert.
    if (TokanIndex >= 0) {
        gs->TokanIndex = TokanIndex;
        gs->TokanSprite = At(gs->Tokans, TokanIndex);
        Toast(kPieceChangedMsg);
        updateSelectedPiece();
    } else if (StrikerIndex >= 0) {
        gs->StrikerIndex = StrikerIndex;
        gs->StrikerSprite = At(gs->Strikers, StrikerIndex);
        Toast(kStrikerChangedMsg);
        updateSelectedStriker();
    } else if (BoardIndex >= 0) {
        gs->BoardIndex = BoardIndex;
        gs->BoardSprite = At(gs->Boards, BoardIndex);
        Toast(kBoardChangedMsg);
        updateSelectedBoard();
    }
}

// Any string but "close" gets just the tap sound.
void EquipmentsStore::onStoreBtn(const std::string& str) {
    if (GS::Inst()) GS::Inst()->PlaySFX(SoundId::ButtonTap);
    if (str != "close") return;
    // Draws run from 0 to 99, so 0 to 29 ask for the advert. The store is destroyed last, whether
    // or not one was asked for.
    if (engine::Rng().Range(0, 100) < kInterstitialChance && AdsManager::Inst())
        AdsManager::Inst()->showInterstitialAd();
    GetObject().Destroy();
}

void EquipmentsStore::OnBack() {
    if (AlertOpen())
        onAlertPopupClick("close");
    else
        onStoreBtn("close");
}
