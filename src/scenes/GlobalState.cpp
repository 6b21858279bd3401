#include "scenes/GlobalState.h"

#include "platform/Engine.h"
#include "scenes/SoundBank.h"
#include "services/AdsManager.h"
#include "services/AnalyticsManager.h"
#include "shell/GS.h"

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
    for (const char* s : {"striker_classic", "striker_gold", "striker_marble"})
        gs->Strikers.push_back(engine::LoadSprite(std::string("carrom/") + s + ".svg"));
    for (const char* s : {"coin_light_classic", "coin_light_ivory", "coin_light_jade"})
        gs->Tokans.push_back(engine::LoadSprite(std::string("carrom/") + s + ".svg"));
    for (const char* s : {"board_classic", "board_teak", "board_slate"})
        gs->Boards.push_back(engine::LoadSprite(std::string("carrom/") + s + ".svg"));
    gs->_shareTxt = "Play carrom with me: flick the striker, pocket your pieces, cover the queen!";
    gs->freeStyleTargetPoint = kFreeStyleTargetDefault;

    // Adverts are reached from every screen, so the façade lives here too.
    o->AddComponent<AdsManager>();
    // So is analytics: it starts once per run and lives as long as the app.
    o->AddComponent<AnalyticsManager>()->appVersion = [gs] { return gs->version; };
    eng.EndBuild();
    return o;
}

}  // namespace scenes
