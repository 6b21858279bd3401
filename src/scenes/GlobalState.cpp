#include "scenes/GlobalState.h"

#include "app_state/GS.h"
#include "engine/Engine.h"
#include "scenes/SoundBank.h"
#include "scenes/shell/EquipmentsStorePopup.h"
#include "scenes/shell/ShellScenes.h"
#include "services/AdNetworkAManager.h"
#include "services/AdNetworkBManager.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "services/NetworkCheck.h"

namespace scenes {

engine::Object* BuildGlobalState(engine::Engine& eng) {
    eng.BeginBuild();
    engine::Object* o = eng.CreateObject("GS");
    auto* sfx = o->AddComponent<engine::SoundSource>();
    auto* gs = o->AddComponent<GS>();
    const SoundBank& bank = Sounds();
    gs->_Clips = bank.clips;
    gs->_BoaderHitClips = bank.borderClips;
    gs->_TokanClips = bank.tokanClips;
    gs->SFX = sfx;
    gs->gameIcon = engine::LoadSprite("dev/logo.svg");
    gs->defaultPic = engine::LoadSprite("ui/avatar_1.svg");
    for (int i = 1; i <= 6; ++i)
        gs->Avatars.push_back(engine::LoadSprite("ui/avatar_" + std::to_string(i) + ".svg"));
    for (const char* s : {"striker_classic", "striker_gold", "striker_marble", "striker_ruby",
                          "striker_ocean", "striker_jade"})
        gs->Strikers.push_back(engine::LoadSprite(std::string("carrom/") + s + ".svg"));
    // Piece sets: light piece, dark piece and queen of each.
    struct PieceSet {
        const char *light, *dark, *queen;
    };
    for (const PieceSet& set : {PieceSet{"coin_light_classic", "coin_dark_classic", "queen_classic"},
                                PieceSet{"coin_light_ivory", "coin_dark_ebony", "queen_ruby"},
                                PieceSet{"coin_light_jade", "coin_dark_onyx", "queen_amber"},
                                PieceSet{"coin_light_coral", "coin_dark_navy", "queen_gold"},
                                PieceSet{"coin_light_sky", "coin_dark_plum", "queen_violet"}}) {
        gs->Tokans.push_back(engine::LoadSprite(std::string("carrom/") + set.light + ".svg"));
        gs->TokanDarks.push_back(engine::LoadSprite(std::string("carrom/") + set.dark + ".svg"));
        gs->TokanQueens.push_back(engine::LoadSprite(std::string("carrom/") + set.queen + ".svg"));
    }
    for (const char* s :
         {"board_classic", "board_teak", "board_slate", "board_rosewood", "board_emerald", "board_maple"})
        gs->Boards.push_back(engine::LoadSprite(std::string("carrom/") + s + ".svg"));
    gs->EquipmentsStore = BuildEquipmentsStore;
    gs->_shareTxt = "Play carrom with me: flick the striker, pocket your pieces, cover the queen!";
    gs->freeStyleTargetPoint = kFreeStyleTargetDefault;
    gs->Settings = BuildSettingsPopup;
    gs->RateUs = BuildRateUsPopup;
    gs->StatisticsPage = BuildStatisticsPopup;

    // Adverts are reached from every screen, so the façade and both networks live here too.
    auto* ads = o->AddComponent<AdsManager>();
    auto* networkA = o->AddComponent<AdNetworkAManager>();
    networkA->isTesting = true;  // our own house adverts: always the networks' test ids
    networkA->AN_bannerid = "woodlines-carrom/a/android/banner";
    networkA->AN_interstialid = "woodlines-carrom/a/android/interstitial";
    networkA->AN_interstialidOnly = "woodlines-carrom/a/android/interstitial-2";
    networkA->AN_rewadid = "woodlines-carrom/a/android/rewarded";
    networkA->IOS_bannerid = "woodlines-carrom/a/ios/banner";
    networkA->IOS_interstialid = "woodlines-carrom/a/ios/interstitial";
    networkA->IOS_rewadid = "woodlines-carrom/a/ios/rewarded";
    auto* networkB = o->AddComponent<AdNetworkBManager>();
    networkB->isTesting = true;
    ads->_networkA_manager.Reset(networkA);
    ads->_networkB_manager.Reset(networkB);
    // A is asked first for interstitials: it loads both of its units at start,
    // without waiting for an initialisation, so the first match end finds one.
    // B is asked first for rewarded videos: it reloads its video the moment a
    // view completes, so a second skin in a row finds a video ready.
    ads->_interstitialPriority = AdsPriority::NetworkA;
    ads->_rewardPriority = AdsPriority::NetworkB;
    // So is analytics: it starts once per run and lives as long as the app.
    o->AddComponent<AnalyticsManager>()->appVersion = [gs] { return gs->version; };
    // The connectivity rating is kept across scenes, so its probe lives here too.
    o->AddComponent<NetworkCheck>();
    eng.EndBuild();
    return o;
}

}  // namespace scenes
