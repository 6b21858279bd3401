#include "app/harness/OnlineSimulation.h"

#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "app/harness/Autoplay.h"
#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "backends/os/Preferences.h"
#include "carrom/BoardScript.h"
#include "carrom/OnlineMatch.h"
#include "engine/Engine.h"
#include "engine/ui/EventSystem.h"
#include "scenes/GlobalState.h"
#include "scenes/Scenes.h"
#include "sdk/ads/HouseAdNetwork.h"
#include "services/online/BrokerSettings.h"

extern char** environ;

namespace app {

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr double kMeetSeconds = 30;      // wall clock for the two sides to meet
constexpr double kSettleSeconds = 0.5;   // game time after the end for the last flights
constexpr double kLastWordSeconds = 20;  // wall clock for the other side's last checksum
constexpr double kPeerShotSeconds = 30;  // wall clock for the other side's shot of its turn
constexpr double kLingerSeconds = 1.0;   // wall clock after the end for the last messages to leave

double Wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The match's code and seed from the run's seed, so a run replays its codes.
uint64_t MatchBits(uint64_t seed, int match) {
    uint64_t x = seed * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(match) * 0xBF58476D1CE4E5B9ULL + 1;
    x ^= x >> 31;
    return x;
}

struct SideResult {
    std::string broken;
    int shots[2] = {0, 0};
    int mismatches = 0;
    int agreed = 0;
    int turns = 0;
    std::vector<double> rtts;
    double wallMs = 0;
    int winner = -1;
    bool stoppedAtMismatch = false;
};

SideResult PlaySide(const SimulationOptions& opt, online::Role role, const online::MatchCode& code,
                    int matchIndex, double maxSeconds) {
    const double start = Wall();
    SideResult r;
    scenes::RegisterAll();
    engine::Engine eng;
    eng.GetRandom().Seed(MatchBits(opt.seed, matchIndex) + (role == online::Role::Guest ? 1 : 0));
    auto input = std::make_unique<engine::EventSystem>(eng);
    input->SetScreenSize(540, 960);
    eng.SetInput(std::move(input));
    engine::ads::HouseAdNetwork::Install(eng, engine::ads::HouseAdSettings::Headless());
    scenes::BuildGlobalState(eng);
    GS* gs = GS::Inst();
    gs->isSound = false;
    gs->isVibrate = false;

    online::SessionConfig config;
    config.role = role;
    config.code = code;
    config.broker = online::BrokerSettings::ForThisRun(engine::Preferences::Instance()).Options();
    config.rules = static_cast<int>(opt.mode);
    config.seed = static_cast<int>(MatchBits(opt.seed, matchIndex) & 0x7fffffff);
    config.joinWaitSeconds = kMeetSeconds;
    auto session = std::make_shared<online::OnlineSession>(eng.MainQueue(), config);
    std::string error;
    if (!session->Start(&error)) {
        r.broken = "the broker connection could not start: " + error;
        return r;
    }
    while (!session->Met()) {
        eng.Frame(kFrame);
        session->Update(Wall());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Wall() - start > kMeetSeconds) {
            r.broken = "the two sides did not meet";
            return r;
        }
    }
    PrepareMatch(*gs, static_cast<GameMode>(session->Rules()), /*vsComputer=*/false);
    NameOnlineSeats(*gs);
    gs->online = session;
    eng.LoadSceneNow("Playing");
    BoardScript* bs = BoardScript::Inst();
    OnlineMatch* match = OnlineMatch::Inst();
    if (!bs || !match) {
        r.broken = "the match has no online link";
        return r;
    }
    const int mySide = session->MySide();
    eng.CreateObject("Autoplay")->AddComponent<AutoplayPlayer>()->side = mySide;

    bool inShot = false;
    double overAt = -1, lastWordFrom = -1, waitingSince = -1;
    while (r.broken.empty()) {
        eng.Frame(kFrame);
        if (match->WaitingForPeer() || lastWordFrom >= 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        if (!match->WaitingForPeer()) {
            waitingSince = -1;
        } else if (waitingSince < 0) {
            waitingSince = Wall();
        } else if (Wall() - waitingSince > kPeerShotSeconds) {
            r.broken = "the other side's shot of turn " + std::to_string(match->Turn()) + " never came";
        }
        if (!inShot && bs->isAddedForce) {
            inShot = true;
            ++r.shots[bs->First_Turn];
        }
        if (!bs->isAddedForce) inShot = false;
        online::MatchLink* link = match->Link();
        // Two tables that disagree play different matches from there on: the match is
        // measured up to its first disagreement (the guest cannot take the host's table yet).
        if (link && link->Mismatches() > 0) {
            r.stoppedAtMismatch = true;
            break;
        }
        if (!bs->IsMatchOver()) {
            overAt = -1;
        } else if (overAt < 0) {
            overAt = eng.GetTime().time;
        }
        if (overAt >= 0 && eng.GetTime().time - overAt > kSettleSeconds && !bs->isAddedForce &&
            bs->RunningSequences() == 0 && !bs->AnythingMoving()) {
            if (lastWordFrom < 0) lastWordFrom = Wall();
            // Both sides' checksums of the last turn, then the match is over for the harness.
            if (link && link->AgreedTurns() + link->Mismatches() >= match->Turn() + 1) break;
            if (Wall() - lastWordFrom > kLastWordSeconds)
                r.broken = "the other side's last checksum never came";
        }
        if (Wall() - start > maxSeconds) r.broken = "the match did not end in time";
    }
    // What was just sent (this side's last checksum) gets out before the connection closes.
    const double linger = Wall() + kLingerSeconds;
    while (Wall() < linger) {
        eng.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (online::MatchLink* link = match->Link()) {
        r.mismatches = link->Mismatches();
        r.agreed = link->AgreedTurns();
        r.rtts = link->RoundTrips();
    }
    r.turns = match->Turn() + 1;
    if (bs->IsMatchOver()) r.winner = bs->bottomTokanInPocket.size() >= bs->topTokanInPoket.size() ? 0 : 1;
    if (opt.mode == GameMode::FreeStyle && bs->IsMatchOver())
        r.winner = bs->bottomPlayerPoint() >= bs->topPlayerPoint() ? 0 : 1;
    r.wallMs = (Wall() - start) * 1000;
    return r;
}

pid_t StartGuest(const OnlineSimulationOptions& o, const online::MatchCode& code, int matchIndex) {
    std::vector<std::string> args = {
        o.self,           "--headless",
        "--online-guest", code.Canonical(),
        "--broker",       o.broker,
        "--mode",         GameModeName(o.match.mode),
        "--seed",         std::to_string(o.match.seed),
        "--simulate",     "1",
        "--from-match",   std::to_string(matchIndex),
        "--log-level",    spdlog::get_level() <= spdlog::level::debug ? "debug" : "warn"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, o.self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

int WaitGuest(pid_t pid, double seconds) {
    const double until = Wall() + seconds;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Wall() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Round(double v, double unit) {
    return std::round(v / unit) * unit;
}

}  // namespace

int RunOnlineGuest(const SimulationOptions& options, const std::string& codeText, int matchIndex) {
    auto code = online::MatchCode::Parse(codeText);
    if (!code) {
        std::cerr << "--online-guest: not a match code: " << codeText << "\n";
        return 2;
    }
    SideResult r = PlaySide(options, online::Role::Guest, *code, matchIndex, 600);
    if (!r.broken.empty()) {
        std::cerr << "online guest, match " << matchIndex << ": " << r.broken << "\n";
        return 1;
    }
    return 0;
}

int RunOnlineSimulation(const OnlineSimulationOptions& o, std::ostream& out) {
    int breaks = 0, played = 0, mismatches = 0;
    std::vector<double> allRtts;
    for (int m = o.match.firstMatch; m < o.match.firstMatch + o.match.matches; ++m) {
        const online::MatchCode code = online::MatchCode::FromBits(MatchBits(o.match.seed, m) >> 8);
        pid_t guest = StartGuest(o, code, m);
        SideResult r;
        if (guest < 0) {
            r.broken = "the guest process could not start";
        } else {
            r = PlaySide(o.match, online::Role::Host, code, m, o.maxMatchSeconds);
            const int guestExit = WaitGuest(guest, r.broken.empty() ? 60 : 5);
            if (r.broken.empty() && guestExit != 0)
                r.broken = "the guest ended with " + std::to_string(guestExit);
        }
        ++played;
        mismatches += r.mismatches;
        std::vector<double> ms;
        for (double s : r.rtts) ms.push_back(s * 1000);
        allRtts.insert(allRtts.end(), ms.begin(), ms.end());
        std::sort(ms.begin(), ms.end());
        double mean = 0;
        for (double v : ms) mean += v;
        if (!ms.empty()) mean /= static_cast<double>(ms.size());
        nlohmann::ordered_json line = {{"match", m},
                                       {"mode", GameModeName(o.match.mode)},
                                       {"seed", o.match.seed},
                                       {"code", code.Display()},
                                       {"winner", r.winner},
                                       {"shots", {r.shots[0], r.shots[1]}},
                                       {"turns", r.turns},
                                       {"agreed", r.agreed},
                                       {"mismatches", r.mismatches},
                                       {"ended", r.stoppedAtMismatch ? "at the first mismatch"
                                                 : r.winner >= 0     ? "won"
                                                                     : "not ended"},
                                       {"rtt_ms",
                                        {{"n", ms.size()},
                                         {"mean", Round(mean, 0.1)},
                                         {"median", ms.empty() ? 0 : Round(ms[ms.size() / 2], 0.1)},
                                         {"max", ms.empty() ? 0 : Round(ms.back(), 0.1)}}},
                                       {"wall_ms", std::round(r.wallMs)}};
        if (!r.broken.empty()) line["broken"] = r.broken;
        out << line.dump() << std::endl;
        if (!r.broken.empty()) {
            ++breaks;
            std::cerr << "online match " << m << ": " << r.broken << "\n";
            if (!o.match.keepGoing) break;
        }
    }
    std::sort(allRtts.begin(), allRtts.end());
    nlohmann::ordered_json summary = {
        {"summary", true},
        {"online", true},
        {"matches", played},
        {"requested", o.match.matches},
        {"mismatches", mismatches},
        {"breaks", breaks},
        {"rtt_ms_median", allRtts.empty() ? 0 : Round(allRtts[allRtts.size() / 2], 0.1)},
        {"rtt_ms_p90", allRtts.empty() ? 0 : Round(allRtts[allRtts.size() * 9 / 10], 0.1)}};
    out << summary.dump() << std::endl;
    return breaks > 0 ? 1 : 0;
}

}  // namespace app
