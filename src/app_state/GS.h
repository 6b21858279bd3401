#pragma once
// The global state: the one object that outlives every scene change. It is
// made of three parts, each a type of its own that it owns as a base, so every
// field still reads `GS::Inst()->TokanIndex`, `->Mode`, `->isSound`:
//   Session        the session's choices (rule set, opponent, names, avatars,
//                  skins as indices, sound and vibration switches);
//   SkinCatalogue  the pictures and clips to choose from and play;
//   Navigation     the pop-up templates and the scene change under way.
// GS adds the pictures the chosen skins resolve to, the stored version, and
// the small shared services (menu sounds, scene change, store links, rating,
// toasts). GS::Inst() is the running engine's (platform/Current.h).
#include <string>
#include <vector>

#include "app_state/Navigation.h"
#include "app_state/Session.h"
#include "app_state/SkinCatalogue.h"
#include "app_state/Statistics.h"
#include "backends/audio/Audio.h"
#include "engine/Component.h"
#include "engine/Current.h"
#include "engine/Engine.h"
#include "engine/ui/Sprite.h"
#include "ids/GameMode.h"
#include "ids/SoundId.h"
#include "services/online/OnlineSession.h"

class GS : public engine::Component, public Session, public SkinCatalogue, public Navigation {
public:
    static GS* Inst() { return engine::Current<GS>::Get(); }

    Session& session() { return *this; }
    const Session& session() const { return *this; }
    SkinCatalogue& catalogue() { return *this; }
    const SkinCatalogue& catalogue() const { return *this; }
    Navigation& navigation() { return *this; }
    const Navigation& navigation() const { return *this; }

    // --- Scene data ---------------------------------------------------------
    engine::SoundSource* SFX = nullptr;
    std::string _shareTxt;
    int32_t freeStyleTargetPoint = kFreeStyleTargetDefault;

    // --- State ----------------------------------------------------------------
    std::string GameIconPath;  // the icon written for sharing; empty when there is no cache folder
    // A match against a friend on another computer, arranged by the dashboard's
    // online panel: the session that met the other player; null for a match on
    // this device. The match takes it over and ends it.
    std::shared_ptr<online::OnlineSession> online;
    Statistics statistics;  // the player's record of matches, kept with the preferences
    bool isAble = false;    // nothing reads or writes it yet
    // The catalogue's pictures for the session's skin indices (set by LoadData).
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
