#pragma once
// The app's own screens, headless: a fresh engine with the global state and
// the real scene table, stepped in 1/60 s frames, with clicks fed through the
// same event system a window uses. Links the game would open, events it sends
// and the adverts it asks for are recorded instead.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app_state/GS.h"
#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "services/AdNetworks.h"
#include "services/AdsManager.h"
#include "shell/ShellEvents.h"

// An advert network that counts what the screens ask of it.
struct CountingNetwork : AdNetworkA {
    int interstitials = 0, bannerDestroys = 0;
    void ShowBanner(BannerPosition) override {}
    void BannerVisibility(bool) override {}
    void Destroybanner() override { ++bannerDestroys; }
    bool ShowInterstial() override {
        ++interstitials;
        return true;
    }
    bool ShowInterstialOnly() override { return ShowInterstial(); }
    bool ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE>) override { return false; }
    bool isNetworkA_RewardAdLoaded() const override { return false; }
};

// Links handed to the platform, in order, with what the rate record held at that moment.
struct OpenedLink {
    std::string program, arg;
    bool rateStoredOnDisk = false;
};
inline std::vector<OpenedLink>& OpenedLinks() {
    static std::vector<OpenedLink> links;
    return links;
}
inline bool RecordOpen(const std::string& program, const std::string& arg) {
    engine::Preferences onDisk(engine::Preferences::Instance().Path());
    OpenedLinks().push_back({program, arg, onDisk.HasKey("rate")});
    return true;
}

class ShellTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    std::unique_ptr<engine::Engine> m_engine;
    engine::EventSystem* input = nullptr;
    GS* gs = nullptr;
    CountingNetwork* ads = nullptr;
    std::vector<std::string> events;
    bool online = true;

    void SetUp() override {
        engine::Preferences::Instance().DeleteAll();
        engine::Preferences::Instance().Save();
        engine::AppServices::SetOpenerForTests(&RecordOpen);
        engine::AppServices::SetForcedOffline(false);
        OpenedLinks().clear();
        shellevents::Watch([this](const std::string& name) { events.push_back(name); });
    }
    void TearDown() override {
        m_engine.reset();
        shellevents::Watch(nullptr);
        engine::AppServices::SetOpenerForTests(nullptr);
        engine::AppServices::SetForcedOffline(false);
        engine::Preferences::Instance().DeleteAll();
        engine::Preferences::Instance().Save();
    }

    engine::Engine& E() { return *m_engine; }

    // A fresh engine holding the global state, as at launch; nothing loaded yet.
    void Launch(uint64_t seed = 1) {
        m_engine.reset();
        m_engine = std::make_unique<engine::Engine>();
        scenes::RegisterAll();
        E().GetRandom().Seed(seed);
        auto events = std::make_unique<engine::EventSystem>(E());
        events->SetScreenSize(540, 960);
        input = events.get();
        E().SetInput(std::move(events));
        scenes::BuildGlobalState(E());
        gs = GS::Inst();
        ads = gs->GetObject().AddComponent<CountingNetwork>();
        AdsManager::Inst()->_networkA_manager.Reset(ads);
        AdsManager::Inst()->reachability = [this] { return online; };
    }
    void Load(const std::string& scene) {
        E().LoadSceneNow(scene);
        Frames(1);
    }

    void Frames(int n) { E().RunFrames(n, kFrame); }
    void Seconds(double s) { E().RunSeconds(s, kFrame); }
    // Steps until the condition holds; false after `limit` real seconds.
    bool RunUntil(const std::function<bool()>& done, double limit = 10) {
        const double end = E().GetTime().realTime + limit;
        while (!done()) {
            if (E().GetTime().realTime > end) return false;
            E().Frame(kFrame);
        }
        return true;
    }

    // A press and release on the object's centre, through the event system.
    void Click(const engine::Object* o) {
        ASSERT_NE(o, nullptr);
        engine::Vector2 at = engine::Camera::Main()->WorldToScreenPoint(o->Position()).XY();
        input->PointerDown(at);
        Frames(1);
        input->PointerUp(at);
        Frames(1);
    }
    void Click(const std::string& name) {
        engine::Object* o = E().Find(name);
        ASSERT_NE(o, nullptr) << "nothing named " << name << " on screen";
        Click(o);
    }
    void PressEsc() {
        input->Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
        Frames(1);
    }
    int Taps() const { return gs->SFX->PlayCount(); }
};
