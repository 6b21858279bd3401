/*
 * Walks the whole app in a headless engine the way a player would, clicking controls by name and
 * waiting for each screen to come and go. The walk starts at the splash, plays short matches,
 * visits the pop-ups and the side game, and must end on a dashboard with as many objects as at
 * first. Each screen reached or left is written as a JSON line; a step that fails throws, which
 * ends the walk and becomes the summary's reason. Event names heard along the way are finally
 * compared with the analytics file.
 */
#include "app/harness/Tour.h"

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/harness/Autoplay.h"
#include "app_state/GS.h"
#include "app_state/SceneNames.h"
#include "backends/os/AppServices.h"
#include "carrom/BoardScript.h"
#include "engine/Engine.h"
#include "engine/ui/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Input.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "sdk/analytics/EventLog.h"
#include "sdk/analytics/LocalAnalytics.h"
#include "services/AnalyticsManager.h"
#include "shell/DashUI.h"
#include "shell/RateUs.h"
#include "shell/Settings.h"
#include "shell/ShellEvents.h"
#include "shell/SplashUI.h"
#include "shell/StatisticsPage.h"

namespace app {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kSlide = 0.45;            // a pop-up's slide (0.3 s) with room to settle
constexpr double kSceneLimit = 1.0;        // a requested scene is up by then
constexpr double kSplashLimit = 2.2;       // the splash waits at most 2 s
constexpr double kShotLimit = 90.0;        // simulated seconds for a match's few shots
constexpr double kAdvertWait = 10.0;       // an interstitial's close control waits a few seconds
constexpr double kRateUsOpen = 1.1;        // its close button grows in after 0.5 s, over 0.5 s
constexpr double kRateUsClose = 0.7;       // its closing animation takes 0.6 s
constexpr double kSnakeLadderBack = 3.0;   // its close button waits 1 to 2 s before the dashboard
constexpr double kSnakeLadderThrow = 3.0;  // a throw of the die rolls, then the token walks

// Thrown by any step that goes wrong and caught in Run, so a step never has to return an error and
// the first failure ends the tour.
struct Failure {
    std::string what;
};

// Holds one walk's engine, its input and the record of what happened. The steps share them and
// depend on order: apart from the splash, each screen step starts on a bare dashboard and has to
// leave one behind.
class Tour {
public:
    Tour(const TourOptions& o, std::ostream& out) : m_opt(o), m_out(out) {}

    // Returns 0 for a complete walk and 1 for a failed one, with a summary line either way.
    int Run() {
        shellevents::Watch([this](const std::string& name) { m_events.push_back(name); });
        int code = 0;
        try {
            Walk();
            Summary(true, {});
        } catch (const Failure& f) {
            Summary(false, f.what);
            code = 1;
        }
        // The watcher captures `this`, so it is taken off before the Tour goes away; an event sent
        // later would otherwise reach a dead object.
        shellevents::Watch(nullptr);
        return code;
    }

private:
    // --- Stepping and clicking --------------------------------------------------
    void Frames(int n) { m_eng->RunFrames(n, kFrame); }
    void Seconds(double s) { m_eng->RunSeconds(s, kFrame); }
    // Tests the condition before running a frame, so one that already holds costs no time. The
    // limit is on the engine's own clock, which moves a sixtieth of a second a frame, not on the
    // wall clock.
    bool Until(const std::function<bool()>& done, double limit) {
        const double end = m_eng->GetTime().realTime + limit;
        while (!done()) {
            if (m_eng->GetTime().realTime > end) return false;
            m_eng->Frame(kFrame);
        }
        return true;
    }
    // Fails by name when the object or camera is missing. The press and the release each get a
    // frame, so the app sees a tap rather than both in one instant, and what the tap causes may
    // already have begun on return.
    void Click(const std::string& name, const std::string& screen) {
        // An advert over the screen takes the tap: a player first waits it out and closes it.
        if (AdvertShowing()) CloseAdvert("before " + screen + "'s \"" + name + "\"");
        engine::Object* o = m_eng->Find(name);
        if (!o) throw Failure{screen + ": no \"" + name + "\" on screen to click"};
        engine::Camera* cam = engine::Camera::Main();
        if (!cam) throw Failure{screen + ": no camera"};
        const engine::Vector2 at = cam->WorldToScreenPoint(o->Position()).XY();
        m_input->PointerDown(at);
        Frames(1);
        m_input->PointerUp(at);
        Frames(1);
    }
    // The key press goes through the input queue and is handled in the frame that follows. On a
    // bare dashboard it raises the quit question, so callers must know what is on top.
    void Esc() {
        if (AdvertShowing()) CloseAdvert("before Esc");
        m_input->Queue({engine::InputEvent::Kind::KeyDown, {}, engine::kKeyEscape});
        Frames(1);
    }

    // --- Reporting ----------------------------------------------------------------
    void Reached(const std::string& screen, bool ok, const std::string& why = {}) {
        if (!ok) throw Failure{screen + " was not reached" + (why.empty() ? "" : ": " + why)};
        m_out << nlohmann::ordered_json{{"screen", screen}, {"reached", true}}.dump() << "\n";
        m_reached.push_back(screen);
    }
    // The counterpart of Reached; it prints a line but does not add to the screen count.
    void Left(const std::string& screen, bool ok, const std::string& why = {}) {
        if (!ok) throw Failure{screen + " was not left" + (why.empty() ? "" : ": " + why)};
        m_out << nlohmann::ordered_json{{"screen", screen}, {"left", true}}.dump() << "\n";
    }
    void Note(const std::string& screen, const std::string& note) {
        m_out << nlohmann::ordered_json{{"screen", screen}, {"note", note}}.dump() << "\n";
    }
    // Ends with a flush, so the line is out before the process exits. `logged` stays 0 unless the
    // analytics check was passed.
    void Summary(bool ok, const std::string& failure) {
        nlohmann::ordered_json s{{"tour", ok},
                                 {"seed", m_opt.seed},
                                 {"screens", m_reached.size()},
                                 {"events", m_events},
                                 {"logged", m_logged}};
        if (!ok) s["failed"] = failure;
        m_out << s.dump() << std::endl;
    }

    // --- What is on screen ----------------------------------------------------------
    static bool AnyActiveNamedLike(const engine::Object* o, const std::string& part) {
        if (!o->ActiveSelf()) return false;
        if (o->name.find(part) != std::string::npos) return true;
        for (const engine::Object* c : o->Children())
            if (AnyActiveNamedLike(c, part)) return true;
        return false;
    }
    // Asks in two ways, the advert network's own count and the scene's active objects, and either
    // one is enough to say yes.
    bool BannerShowing() const {
        if (auto* ads = engine::ads::HouseAdNetwork::Current(); ads && ads->Shown().visibleBanners > 0)
            return true;
        for (const engine::Object* r : m_eng->Roots())
            if (AnyActiveNamedLike(r, "Banner")) return true;
        return false;
    }
    // False as well when no house advert network exists, which spares the callers a check.
    static bool AdvertShowing() {
        auto* ads = engine::ads::HouseAdNetwork::Current();
        return ads && ads->Shown().showing;
    }
    // The scene name alone is not enough: during a change the dashboard object may be missing or
    // on its way out.
    bool OnDashboard() const {
        return m_eng->ActiveScene() == scenenames::kDashboard && DashUI::Inst() &&
               !DashUI::Inst()->IsDestroying();
    }

    // An interstitial over the screen (after a re-entry, or the 30 in 100 when
    // the settings or the store close): its close control comes after its wait,
    // then the player presses it. Every click and Esc of the tour does this first.
    void CloseAdvert(const std::string& after) {
        // Gives an advert asked for in the last step a frame to appear.
        Frames(1);
        if (!AdvertShowing()) return;
        const std::string screen = "interstitial (" + after + ")";
        Reached(screen, true);
        auto* ads = engine::ads::HouseAdNetwork::Current();
        // The result is not looked at: the wait ends when the advert can be closed, has gone by
        // itself, or the time is up, and the check below decides whether it really went.
        Until([ads] { return !ads->Shown().showing || ads->Shown().canClose; }, kAdvertWait);
        if (ads->Shown().showing) ads->PressClose();
        Left(screen, Until([] { return !AdvertShowing(); }, kSceneLimit));
    }

    // A dashboard was entered again: it may have asked for a rating or shown an
    // advert over itself. Both are screens of their own, closed the way a player would.
    void ArriveOnDashboard(const std::string& from) {
        Reached("dashboard (from " + from + ")", Until([this] { return OnDashboard(); }, kSceneLimit));
        Frames(2);
        if (BannerShowing()) throw Failure{"dashboard (from " + from + "): the match's banner is still up"};
        CloseAdvert("re-entry");
        if (RateUs::Inst()) {
            Reached("rate-us (re-entry)", true);
            // The close button is fully grown 0.5 + 0.5 = 1.0 s after opening; clicking at 1.1 s
            // meets it at full size.
            Seconds(kRateUsOpen);
            Click("RateUsClose", "rate-us (re-entry)");
            Left("rate-us (re-entry)", Until([] { return RateUs::Inst() == nullptr; }, kRateUsClose));
        }
        // Anything else above the dashboard (an advert) takes Esc.
        for (int i = 0; i < 3 && m_input->BackDepth() > 1; ++i) {
            Esc();
            Seconds(kSlide);
        }
        if (m_input->BackDepth() > 1)
            throw Failure{"dashboard (from " + from + "): something above it stays"};
    }

    // --- The walk ---------------------------------------------------------------------
    void Walk() {
        m_eng = std::make_unique<engine::Engine>();
        AppOptions o;
        o.scene = scenenames::kSplash;
        o.headless = true;
        o.seed = m_opt.seed;
        o.offline = m_opt.offline;
        // The event system is kept as a plain pointer and used by the steps for taps, so it must
        // not outlive m_eng.
        m_input = &PrepareEngine(*m_eng, o);
        m_input->SetScreenSize(540, 960);

        Frames(1);
        Reached("splash", SplashUI::Inst() != nullptr);
        // Waits on the dashboard, not on the splash object, because arriving there is what proves
        // the splash was left.
        Left("splash", Until([this] { return OnDashboard(); }, kSplashLimit), "no dashboard within 2 s");
        Reached("dashboard", true);
        Frames(2);
        WaitForAnalytics();
        if (BannerShowing()) throw Failure{"dashboard: a banner is up"};
        // Taken after the dashboard has had its frames and is known to be without a banner; the
        // count at the end of the walk must be equal to it.
        const size_t baseline = m_eng->ObjectCount();

        ModePopup();
        // The first two are the names of the objects to click, `mode` is the rule set the match
        // must then hold, and `settings` asks for a visit to the settings during play.
        struct Match {
            const char* card;
            const char* opponent;
            GameMode mode;
            bool settings;
        };
        // Three matches touch each rule set once and both kinds of opponent. The full tour adds
        // the opposite opponent for each, which makes six combinations.
        std::vector<Match> matches{{"ModeDISC", "Computer", GameMode::Disc, true},
                                   {"ModeCARROM", "Local", GameMode::Carrom, true},
                                   {"ModeFREESTYLE", "Computer", GameMode::FreeStyle, false}};
        if (!m_opt.quick) {
            matches.push_back({"ModeDISC", "Local", GameMode::Disc, false});
            matches.push_back({"ModeCARROM", "Computer", GameMode::Carrom, false});
            matches.push_back({"ModeFREESTYLE", "Local", GameMode::FreeStyle, false});
        }
        for (const Match& m : matches) PlayAMatch(m.card, m.opponent, m.mode, m.settings);

        // The quit question comes last, and the dashboard has to survive it for the checks that
        // follow.
        SettingsFromDashboard();
        RateUsFromSettings();
        StatisticsFromSettings();
        Store();
        SnakeLadder();
        QuitQuestion();

        // Nothing left behind: the dashboard as it first came up.
        Frames(2);
        // Known leftovers are looked for by name before the objects are counted, so the failure
        // says what stayed and not just how many.
        if (Settings::Inst()) throw Failure{"left behind: a settings pop-up"};
        if (RateUs::Inst()) throw Failure{"left behind: a rate-us pop-up"};
        if (StatisticsPage::Inst()) throw Failure{"left behind: the statistics page"};
        if (DashUI::Inst()->ModePopup->ActiveSelf()) throw Failure{"left behind: the mode pop-up"};
        if (BannerShowing()) throw Failure{"left behind: a banner on the dashboard"};
        if (m_eng->ObjectCount() != baseline)
            throw Failure{"left behind: " + std::to_string(m_eng->ObjectCount()) +
                          " objects where the first " + "dashboard had " + std::to_string(baseline)};
        CheckAnalytics();
    }

    // The analytics service comes up on a worker thread; events sent before
    // that are dropped by design, so the tour lets it finish (wall-clock time:
    // the worker does not run on the frame clock) before it starts clicking.
    void WaitForAnalytics() {
        AnalyticsManager* a = AnalyticsManager::Inst();
        if (!a) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!a->analyticsInitialized && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Frames(1);
        }
        // The file may hold lines from before, so the tour's own begin at this count. The names
        // heard are compared from the first one, which requires that none was sent before this
        // point.
        m_eventsFrom = EventsOnFile().size();
    }
    // Reads the file anew at each call, from the manager's own service or, when it has none, from
    // the default one.
    std::vector<nlohmann::ordered_json> EventsOnFile() const {
        AnalyticsManager* a = AnalyticsManager::Inst();
        if (!a) return {};
        engine::LocalAnalytics& service = a->analytics ? *a->analytics : engine::LocalAnalytics::Default();
        return engine::EventLog::Read(service.EventsPath());
    }
    // Every event the tour caused is in the state folder's JSON Lines file,
    // in order, unless the device was offline (then none is).
    void CheckAnalytics() {
        AnalyticsManager* a = AnalyticsManager::Inst();
        if (!a) throw Failure{"analytics: no analytics service on the global state"};
        std::vector<nlohmann::ordered_json> lines = EventsOnFile();
        std::vector<std::string> logged;
        // The min keeps the start within the list if the file is now shorter than when the tour
        // began.
        for (size_t i = std::min(m_eventsFrom, lines.size()); i < lines.size(); ++i)
            logged.push_back(lines[i].value("event", std::string()));
        std::vector<std::string> expected;
        if (!m_opt.offline) {
            // The rate-us step sends its events with the device offline: dropped.
            for (size_t i = 0; i < m_events.size(); ++i)
                if (i < m_offlineFrom || i >= m_offlineTo) expected.push_back(m_events[i]);
        }
        if (logged != expected)
            throw Failure{"analytics: the JSON Lines file holds " + std::to_string(logged.size()) +
                          " of the tour's events where " + std::to_string(expected.size()) +
                          " were sent online"};
        m_logged = logged.size();
    }

    // Opens the pop-up and closes it again without choosing an opponent. A height of exactly 0
    // means the slide has ended, not merely started.
    void ModePopup() {
        Click("ModeDISC", "dashboard");
        Seconds(kSlide);
        DashUI* d = DashUI::Inst();
        Reached("mode pop-up", d->ModePopup->ActiveSelf() && d->ModeBgPop->LocalPosition().y == 0.0f);
        Click("ModeClose", "mode pop-up");
        Seconds(kSlide);
        Left("mode pop-up", !d->ModePopup->ActiveSelf());
    }

    // From the dashboard's card to the board, a few shots, and back through the leave question. It
    // starts with no pop-up open and ends in ArriveOnDashboard, which clears whatever greets the
    // return.
    void PlayAMatch(const char* card, const char* opponent, GameMode mode, bool settings) {
        const std::string screen = std::string("match ") + GameModeName(mode) + " vs " +
                                   (std::string(opponent) == "Computer" ? "computer" : "local");
        Click(card, "dashboard");
        Seconds(kSlide);
        Click(opponent, "mode pop-up");
        Reached(screen, Until([] { return BoardScript::Inst() != nullptr; }, kSceneLimit));
        // The board being up does not show which rules it plays, so a card wired to the wrong mode
        // is caught here.
        if (GS::Inst()->Mode != mode) throw Failure{screen + ": GS holds another rule set"};
        Frames(2);
        if (settings) SettingsInMatch(screen);

        // A few shots through the real input path, then a leave through the back button.
        engine::Object* players = m_eng->CreateObject("TourPlayers");
        // The bottom side is always played by the harness. The top gets a player only when the
        // game's computer is not playing it, or two would move for the same side.
        std::vector<AutoplayPlayer*> autoplay{players->AddComponent<AutoplayPlayer>()};
        autoplay[0]->side = 0;
        if (!GS::Inst()->isComputer) {
            autoplay.push_back(players->AddComponent<AutoplayPlayer>());
            autoplay[1]->side = 1;
        }
        BoardScript* bs = BoardScript::Inst();
        const bool shot = Until(
            [&] {
                // Adds up the releases of the harness's players, so against the computer its shots
                // do not count. With a target of 3 in a local match, 2 + 1 is enough, but the wait
                // goes on until the board is still.
                int released = 0;
                for (AutoplayPlayer* p : autoplay) released += p->ShotsReleased();
                return released >= m_opt.shotsPerMatch && !bs->isAddedForce && !bs->AnythingMoving();
            },
            kShotLimit);
        if (!shot) throw Failure{screen + ": the shots did not come to rest"};
        // Removed before the leave question, so that no automatic shot mixes with the clicks on
        // it.
        players->Destroy();
        m_input->PointerUp({0, 0});  // a finger lifted wherever it was
        Frames(2);
        Click("BackButton", screen);
        Seconds(kSlide);
        // `bs` is last used here: the Yes below takes the board away.
        Reached(screen + " leave question", bs->AlertPopup->ActiveSelf());
        Click("Yes", screen + " leave question");
        Left(screen, Until([] { return BoardScript::Inst() == nullptr; }, kSceneLimit));
        ArriveOnDashboard(screen);
    }

    // Visits the settings over a running match and returns to it. Closing them can bring an
    // interstitial, which must be gone before play begins.
    void SettingsInMatch(const std::string& match) {
        const std::string screen = "settings (" + match + ")";
        Click("SettingsButton", match);
        Seconds(kSlide);
        Reached(screen, Settings::Inst() != nullptr);
        Click("SettingsClose", screen);
        Left(screen, Until([] { return Settings::Inst() == nullptr; }, kSlide));
        CloseAdvert(screen + " closed");
    }

    void SettingsFromDashboard() {
        const std::string screen = "settings (dashboard)";
        Click("Footer_setting", "dashboard");
        Seconds(kSlide);
        Reached(screen, Settings::Inst() != nullptr);
        // The switch is clicked twice and has to end where it began, so later steps run with the
        // sound setting unchanged.
        const bool sound = GS::Inst()->isSound;
        Click("SOUNDSwitch", screen);
        Click("SOUNDSwitch", screen);
        if (GS::Inst()->isSound != sound) throw Failure{screen + ": the sound switch did not come back"};
        Click("SettingsClose", screen);
        Left(screen, Until([] { return Settings::Inst() == nullptr; }, kSlide));
        CloseAdvert(screen + " closed");
    }

    // The span of event indices noted around this step tells CheckAnalytics which names not to
    // expect in the file.
    void RateUsFromSettings() {
        // Offline, the settings' rate button opens the in-app pop-up.
        engine::AppServices::SetForcedOffline(true);
        m_offlineFrom = m_events.size();
        Click("Footer_setting", "dashboard");
        Seconds(kSlide);
        Click("Link_rate", "settings (dashboard)");
        Seconds(kRateUsOpen);
        // The pop-up takes the settings' place: they slid out as it opened.
        Reached("rate-us", RateUs::Inst() != nullptr &&
                               RateUs::Inst()->GetObject().Parent() == &DashUI::Inst()->GetObject() &&
                               Settings::Inst() == nullptr);
        Click("Star4", "rate-us");
        Click("RateUsClose", "rate-us");
        Left("rate-us", Until([] { return RateUs::Inst() == nullptr; }, kRateUsClose));
        // Goes back to the tour's own setting and not simply to online, so an offline tour stays
        // offline. The end of the span is noted after the pop-up has closed, which keeps its
        // closing events inside.
        engine::AppServices::SetForcedOffline(m_opt.offline);
        m_offlineTo = m_events.size();
    }

    void StatisticsFromSettings() {
        const std::string screen = "statistics";
        Click("Footer_setting", "dashboard");
        Seconds(kSlide);
        Click("Link_statistics", "settings (dashboard)");
        // Twice the usual wait, 0.9 s, because two things have to be over for the next check: the
        // settings gone and the page up.
        Seconds(2 * kSlide);
        Reached(screen, StatisticsPage::Inst() != nullptr && Settings::Inst() == nullptr);
        Click("StatisticsClose", screen);
        Left(screen, Until([] { return StatisticsPage::Inst() == nullptr; }, kSlide));
    }

    // The store is recognised by one more child under the dashboard, not by a type of its own, so
    // the children are counted before the click and the count has to return to that number after
    // Esc.
    void Store() {
        if (!GS::Inst()->EquipmentsStore) {
            Click("Footer_equipments", "dashboard");
            Frames(2);
            Note("store", "no store template yet: the button only taps");
            return;
        }
        const size_t before = DashUI::Inst()->GetObject().Children().size();
        Click("Footer_equipments", "dashboard");
        Seconds(kSlide);
        Reached("store", DashUI::Inst()->GetObject().Children().size() == before + 1);
        Esc();
        Left("store",
             Until([&] { return DashUI::Inst()->GetObject().Children().size() == before; }, kSlide + 0.6),
             "Esc did not close it");
        CloseAdvert("store closed");
    }

    // Has two courses: when the home scene is not registered, the button must leave the dashboard
    // standing; otherwise the side game is played for one throw and left again.
    void SnakeLadder() {
        if (!engine::Engine::HasScene(scenenames::kSnakeLadderHome)) {
            // Held across the click to show that this very dashboard survived; a reload would
            // leave the same scene name behind.
            engine::Ref<DashUI> before(DashUI::Inst());
            Click("SnakeLadder", "dashboard");
            Frames(2);
            if (!before || m_eng->ActiveScene() != scenenames::kDashboard)
                throw Failure{"snake & ladder: the dashboard went away for a scene that does not exist"};
            Note("snake & ladder", "not built yet: the load warned and the dashboard stayed");
            return;
        }
        Click("SnakeLadder", "dashboard");
        // Used twice, for the arrival and for the return from the board's menu.
        auto home = [this] { return m_eng->ActiveScene() == scenenames::kSnakeLadderHome; };
        Reached("snake & ladder", Until(home, kSceneLimit));
        Frames(2);
        // Two players on this device: the count, then "local", onto the board.
        Click("twoP", "snake & ladder");
        Seconds(kSlide);
        Click("local", "snake & ladder mode pop-up");
        Reached("snake & ladder board",
                Until([this] { return m_eng->ActiveScene() == scenenames::kSnakeLadderBoard; }, kSceneLimit));
        Frames(2);
        Click("Dice", "snake & ladder board");
        Seconds(kSnakeLadderThrow);
        Click("MenuButton", "snake & ladder board");
        Frames(2);
        Click("PlayBtn", "snake & ladder menu");
        Left("snake & ladder board", Until(home, kSceneLimit), "HOME did not lead to the game's home");
        Frames(2);
        // The way back takes longer than an ordinary scene change, hence the limit of its own
        // below.
        Esc();
        Left("snake & ladder", Until([this] { return OnDashboard(); }, kSnakeLadderBack),
             "Esc did not lead back");
        ArriveOnDashboard("snake & ladder");
    }

    // Esc with nothing above the dashboard asks whether to quit. Staying must close the question
    // and must not have asked the engine to stop.
    void QuitQuestion() {
        Esc();
        Seconds(kSlide);
        DashUI* d = DashUI::Inst();
        Reached("quit question", d->QuitPopup->ActiveSelf());
        Click("Stay", "quit question");
        Seconds(kSlide);
        Left("quit question", !d->QuitPopup->ActiveSelf() && !m_eng->QuitRequested());
    }

    TourOptions m_opt;
    // A reference, so the caller's stream has to live as long as the tour.
    std::ostream& m_out;
    std::unique_ptr<engine::Engine> m_eng;
    engine::EventSystem* m_input = nullptr;
    std::vector<std::string> m_reached;
    // Names in the order the watcher heard them, offline ones included; the offline span below
    // indexes into this list.
    std::vector<std::string> m_events;
    size_t m_eventsFrom = 0;  // lines in the analytics file before the tour's first event
    size_t m_offlineFrom = SIZE_MAX, m_offlineTo = SIZE_MAX;  // events sent while the tour was offline
    size_t m_logged = 0;
};

}  // namespace

// The Tour lives for this one call, and its engine goes with it, so each run starts from a fresh
// engine.
int RunTour(const TourOptions& options, std::ostream& out) {
    return Tour(options, out).Run();
}

}  // namespace app
