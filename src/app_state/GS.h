#pragma once
// The global state: the one object that outlives every scene change. It holds
// what the screens hand to each other (rule set, opponent, names, avatars,
// skins, sound and vibration switches), the game's sound clips and the pop-up
// templates, and offers the small shared services (menu sounds, scene change,
// store links, rating, toasts). GS::Inst() is the running engine's (platform/Current.h).
#include <string>
#include <vector>

#include "app_state/Statistics.h"
#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Engine.h"
#include "engine/ui/Sprite.h"
#include "ids/GameMode.h"
#include "ids/SoundId.h"

class GS : public engine::Component {
public:
    static GS* Inst() { return engine::Current<GS>::Get(); }

    // --- Scene data ---------------------------------------------------------
    engine::SpritePtr gameIcon;
    engine::SpritePtr defaultPic;                       // nothing reads it yet
    std::vector<engine::AudioClipPtr> _Clips;           // menu and striker sounds by id
    std::vector<engine::AudioClipPtr> _BoaderHitClips;  // 0 striker hit the border, 1 a piece did
    std::vector<engine::AudioClipPtr> _TokanClips;      // 0 piece contact, 1 piece dropped
    engine::Template EquipmentsStore;
    engine::Template Settings;
    engine::Template RateUs;
    engine::SoundSource* SFX = nullptr;
    std::vector<engine::SpritePtr> Avatars;
    std::vector<engine::SpritePtr> Strikers;
    std::vector<engine::SpritePtr> Tokans;
    // A piece skin is a set: Tokans[i] paints the light pieces, TokanDarks[i]
    // the dark ones and TokanQueens[i] the queen (each list as long as Tokans).
    std::vector<engine::SpritePtr> TokanDarks;
    std::vector<engine::SpritePtr> TokanQueens;
    std::vector<engine::SpritePtr> Boards;
    std::string _shareTxt;
    int32_t freeStyleTargetPoint = kFreeStyleTargetDefault;

    // --- State ----------------------------------------------------------------
    std::string GameIconPath;  // the icon written for sharing; empty when there is no cache folder
    GameMode Mode = GameMode::Disc;
    std::string NextScene;
    Statistics statistics;  // the player's record; nothing reads it yet
    std::string player1Name;
    std::string player2Name;
    bool isAble = false;        // nothing reads or writes it yet
    bool isAdsVisible = false;  // the stored "ADS" switch; nothing reads it yet
    bool fromSplash = true;
    bool isSound = false;
    bool isVibrate = false;
    bool isComputer = false;
    // A match to watch: the computer plays both sides (not stored).
    bool isDemo = false;
    std::vector<engine::SpritePtr> TableAvatar{nullptr, nullptr};
    int32_t StrikerIndex = 0;
    int32_t TokanIndex = 0;
    int32_t BoardIndex = 0;
    engine::SpritePtr StrikerSprite;
    engine::SpritePtr TokanSprite;
    engine::SpritePtr BoardSprite;
    bool isFirst = true;  // no version stored yet (first run); nothing reads it yet
    float version = 0;
    std::string iOSAppID;  // nothing reads it yet

    // --- Operations -----------------------------------------------------------
    void PlaySFX(int32_t id);
    void PlaySFX(SoundId id) { PlaySFX(static_cast<int32_t>(id)); }
    void LoadNextScene(const std::string& scene);
    void SaveData();
    void LoadData();
    std::string getShareRateUrl() const;
    std::string getSTORELink() const;
    void RateApp();
    void ShowToastMsg(const std::string& str, int32_t duration);
    static std::string getStringifyURl(const std::string& url);
    bool internetAvail() const;

    // Store links are settings: the store's web address prefixes and the maker's id.
    static std::string StoreAppPagePrefix;  // followed by the package identifier
    static std::string StoreDevPagePrefix;  // followed by the maker's id
    static std::string MakerDeveloperId;

    void Awake() override;
    void OnDestroy() override;

private:
    void WriteIcon();
};
