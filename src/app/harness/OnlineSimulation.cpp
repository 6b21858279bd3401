/*
 * Plays whole online matches between two engines that meet through a broker, and writes one JSON
 * line per match and a summary. With both sides asked for, RunOnlineSimulation starts this program
 * again as the guest process, plays the host itself through PlaySide, then reads the guest's shot
 * times from a pipe. With one side asked for, it plays that side alone and prints the raw times.
 * Both sides derive the match code from the seed and match number, so they find each other without
 * exchanging it. Waiting is timed by the wall clock, since the other side runs at its own pace.
 */
#include "app/harness/OnlineSimulation.h"

#include <fcntl.h>
#include <spawn.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "app/harness/Autoplay.h"
#include "app_state/GS.h"
#include "app_state/MatchSetup.h"
#include "backends/os/Preferences.h"
#include "backends/physics/Rigidbody2D.h"
#include "carrom/BoardScript.h"
#include "carrom/OnlineMatch.h"
#include "carrom/Tokan.h"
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
constexpr double kGuestSeconds = 600;    // wall clock for the guest's whole match, when the host starts it
// A side played alone may reach the next match while the other still waits out a
// broken one (kPeerShotSeconds at most, then its linger): it waits that long too.
constexpr double kAloneMeetSeconds = kMeetSeconds + kPeerShotSeconds + kLastWordSeconds + kLingerSeconds;

using ShotTimes = std::vector<online::MatchLink::ShotTime>;
constexpr float kNudge = 0.01f;  // world units a piece is moved to put a table wrong

double Wall() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The match's code and seed from the run's seed, so a run replays its codes.
uint64_t MatchBits(uint64_t seed, int match) {
    // Unsigned arithmetic wraps, so large seeds are fine. The added 1 keeps seed 0, match 0 from
    // giving 0: x is 1, the shift gives 0, and the result is 1.
    uint64_t x = seed * 0x9E3779B97F4A7C15ULL + static_cast<uint64_t>(match) * 0xBF58476D1CE4E5B9ULL + 1;
    x ^= x >> 31;
    return x;
}

// What one side saw of one match. An empty `broken` means it went through; otherwise it holds the
// reason. `winner` stays -1 for a match that did not end.
struct SideResult {
    std::string broken;
    int shots[2] = {0, 0};
    int mismatches = 0;
    int agreed = 0;
    int turns = 0;
    std::vector<double> rtts;
    double wallMs = 0;
    int winner = -1;
    ShotTimes released, started;  // this side's shots as they left, the other's as they began here
    int adopted = 0;
    bool nudged = false;
};

// Plays one side in a fresh engine: meet, load the table, run frames until the last turn's
// checksums are compared, linger, then copy the figures out. When the sides fail to meet or the
// table has no link, it returns early with `broken` set and the other figures at their defaults.
SideResult PlaySide(const SimulationOptions& opt, online::Role role, const online::MatchCode& code,
                    int matchIndex, double maxSeconds, double meetSeconds) {
    const double start = Wall();
    SideResult r;
    scenes::RegisterAll();
    engine::Engine eng;
    // The guest's seed is one higher, so the two autoplay players do not draw the same numbers.
    eng.GetRandom().Seed(MatchBits(opt.seed, matchIndex) + (role == online::Role::Guest ? 1 : 0));
    SetUpHeadlessMatch(eng);
    GS* gs = GS::Inst();

    online::SessionConfig config;
    config.role = role;
    config.code = code;
    config.broker = online::BrokerSettings::ForThisRun(engine::Preferences::Instance()).Options();
    config.rules = static_cast<int>(opt.mode);
    // The mask keeps the low 31 bits, so the seed is never negative as an int.
    config.seed = static_cast<int>(MatchBits(opt.seed, matchIndex) & 0x7fffffff);
    config.joinWaitSeconds = meetSeconds;
    auto session = std::make_shared<online::OnlineSession>(eng.MainQueue(), config);
    std::string error;
    if (!session->Start(&error)) {
        r.broken = "the broker connection could not start: " + error;
        return r;
    }
    // Frames run here too, because the session was given this engine's main queue. The short sleep
    // keeps the wait from spinning a core.
    while (!session->Met()) {
        eng.Frame(kFrame);
        session->Update(Wall());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (Wall() - start > meetSeconds) {
            r.broken = "the two sides did not meet";
            return r;
        }
    }
    // The mode comes from the session, not from `opt`, so both tables play the rules of the
    // session. The setup and the session go into GS before the scene is loaded.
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
    match->keepSaved = false;  // the player's own preferences are no place for the harness's matches
    const int mySide = session->MySide();
    // Autoplay takes this side's seat only; the other seat's shots come from the other process.
    eng.CreateObject("Autoplay")->AddComponent<AutoplayPlayer>()->side = mySide;

    bool inShot = false;
    // Below zero, each of these stamps means that its wait has not begun. overAt is game time, the
    // other two are wall time.
    double overAt = -1, lastWordFrom = -1, waitingSince = -1;
    while (r.broken.empty()) {
        eng.Frame(kFrame);
        // While it is this side's move frames run flat out; they are slowed only when there is
        // nothing to do but wait for the other process.
        if (match->WaitingForPeer() || lastWordFrom >= 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        // The clock restarts for each wait, so kPeerShotSeconds limits a single shot, not the sum
        // of them.
        if (!match->WaitingForPeer()) {
            waitingSince = -1;
        } else if (waitingSince < 0) {
            waitingSince = Wall();
        } else if (Wall() - waitingSince > kPeerShotSeconds) {
            r.broken = "the other side's shot of turn " + std::to_string(match->Turn()) + " never came";
        }
        // isAddedForce stays set for many frames of a shot, so only its rising edge is counted,
        // for the side whose turn it is.
        if (!inShot && bs->isAddedForce) {
            inShot = true;
            ++r.shots[bs->First_Turn];
        }
        if (!bs->isAddedForce) inShot = false;
        online::MatchLink* link = match->Link();
        // The guest's table put wrong on purpose, after the shot asked for and
        // before its checksum goes: a piece moved a hair.
        if (role == online::Role::Guest && !r.nudged && opt.onlineNudge >= 0 &&
            bs->shotsResolved == opt.onlineNudge + 1) {
            // With --online-nudge 2 this happens when three shots are resolved, since K counts
            // from 0. One active piece with a body is enough; `nudged` keeps it from happening
            // again on the next frame.
            for (Tokan* t : bs->AllTokans)
                if (engine::Rigidbody2D* body = t->rg.Get(); body && t->GetObject().ActiveInHierarchy()) {
                    body->SetPosition(body->Position() + engine::Vector2{kNudge, 0});
                    bs->table().HoldWhereTheyStand();  // the table keeps it there, as if a shot had
                    r.nudged = true;
                    break;
                }
        }
        // The stamp is dropped if the match is no longer over, so the settling time starts afresh
        // at the next end.
        if (!bs->IsMatchOver()) {
            overAt = -1;
        } else if (overAt < 0) {
            overAt = eng.GetTime().time;
        }
        if (overAt >= 0 && eng.GetTime().time - overAt > kSettleSeconds && !bs->isAddedForce &&
            bs->RunningSequences() == 0 && !bs->AnythingMoving()) {
            // Turns count from 0, so a match whose last turn is 9 needs ten compared checksums. A
            // mismatch counts as well as an agreement: what matters here is that the other side's
            // word has come.
            if (lastWordFrom < 0) lastWordFrom = Wall();
            // Both sides' checksums of the last turn, then the match is over for the harness.
            if (link && link->AgreedTurns() + link->Mismatches() >= match->Turn() + 1) break;
            if (Wall() - lastWordFrom > kLastWordSeconds)
                r.broken = "the other side's last checksum never came";
        }
        // Counted from the start of PlaySide, so the time spent meeting is part of it.
        if (Wall() - start > maxSeconds) r.broken = "the match did not end in time";
    }
    // What was just sent (this side's last checksum) gets out before the connection closes.
    const double linger = Wall() + kLingerSeconds;
    // Frames keep running so that the engine's queue is still served. A broken match lingers too,
    // which gives the other side the messages already sent.
    while (Wall() < linger) {
        eng.Frame(kFrame);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Read after the linger, so what arrived during it is included.
    if (online::MatchLink* link = match->Link()) {
        r.mismatches = link->Mismatches();
        r.agreed = link->AgreedTurns();
        r.rtts = link->RoundTrips();
        r.released = link->Releases();
        r.started = link->RemoteStarts();
    }
    r.adopted = match->Adopted();
    r.turns = match->Turn() + 1;
    // Decided by the pieces pocketed, a tie going to the bottom side. FreeStyle replaces this
    // below with the points, with the same tie rule.
    if (bs->IsMatchOver())
        r.winner = bs->bottomTokanInPocket().size() >= bs->topTokanInPoket().size() ? 0 : 1;
    if (opt.mode == GameMode::FreeStyle && bs->IsMatchOver())
        r.winner = bs->bottomPlayerPoint() >= bs->topPlayerPoint() ? 0 : 1;
    r.wallMs = (Wall() - start) * 1000;
    return r;
}

// The guest process of one match; its standard output is `out`, read by the host.
struct Guest {
    // Still -1 when the start failed; the caller tests for that before it waits on the process.
    pid_t pid = -1;
    int out = -1;
};

// Starts this program again as the guest of match `matchIndex`, passing the mode, seed and broker
// so that it derives the same match. Returns a Guest with pid -1 when the pipe or the process
// cannot be made.
Guest StartGuest(const OnlineSimulationOptions& o, const online::MatchCode& code, int matchIndex) {
    std::vector<std::string> args = {
        o.self,           "--headless",
        "--online-guest", code.Canonical(),
        "--broker",       o.broker,
        "--mode",         GameModeName(o.match.mode),
        "--seed",         std::to_string(o.match.seed),
        "--simulate",     "1",
        "--from-match",   std::to_string(matchIndex),
        "--log-level",    spdlog::get_level() <= spdlog::level::debug ? "debug" : "warn"};
    if (o.match.onlineNudge >= 0) {
        args.push_back("--online-nudge");
        args.push_back(std::to_string(o.match.onlineNudge));
    }
    // These pointers lead into the strings of `args`, so nothing may be added to `args` from here
    // on. The closing null marks the end of the list for posix_spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int fds[2];
    // Close-on-exec keeps both pipe ends from leaking into the guest. The copy that dup2 makes as
    // its standard output does not carry the flag, so that one stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    Guest g;
    const int rc = posix_spawn(&g.pid, o.self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The host must give up its own write end, or reading would never reach the end of the pipe
    // after the guest exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }
    // Non-blocking, so Drain can take what is there and return while the guest is still playing.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    g.out = fds[0];
    return g;
}

// Whatever the guest has written so far, added to `text`; false at its end.
bool Drain(int fd, std::string& text) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
        } else {
            // EAGAIN means the pipe is empty for now and more may come. A read of 0 is the end,
            // and other errors are treated the same way.
            return n < 0 && errno == EAGAIN;
        }
    }
}

// The guest's exit code (-1 when it had to be killed) and what it wrote.
int WaitGuest(Guest& g, double seconds, std::string& text) {
    // The pipe is emptied during the wait as well: a guest that filled it would block in its write
    // and never exit.
    const double until = Wall() + seconds;
    int status = 0;
    while (waitpid(g.pid, &status, WNOHANG) == 0) {
        Drain(g.out, text);
        if (Wall() > until) {
            kill(g.pid, SIGKILL);
            waitpid(g.pid, &status, 0);
            // Marks a killed guest; the waitpid before it has already collected the process, so no
            // zombie is left.
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The guest has ended: what is left in the pipe is there to read.
    fcntl(g.out, F_SETFL, 0);
    // The pipe blocks again by now, so this reads up to its end instead of stopping at a moment
    // when it is empty.
    Drain(g.out, text);
    close(g.out);
    g.out = -1;
    // A guest ended by a signal has no exit code and gives -1 too.
    return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each shot becomes a pair of turn and time, such as [3, 12.5], the form that ReadTimes expects.
nlohmann::json TimesJson(const ShotTimes& times) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& t : times) a.push_back({t.turn, t.at});
    return a;
}

// The guest's readings from its line; none from anything else.
void ReadTimes(const std::string& text, ShotTimes& released, ShotTimes& started) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Without exceptions a line that is not JSON yields a discarded value, which is no object,
        // so other output among the lines is skipped.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        if (!j.is_object() || !j.contains("released") || !j.contains("started")) continue;
        auto read = [](const nlohmann::json& a, ShotTimes& into) {
            if (!a.is_array()) return;
            // Each pair is checked for its types first, since get would throw on a wrong one;
            // malformed pairs are left out.
            for (const nlohmann::json& t : a)
                if (t.is_array() && t.size() == 2 && t[0].is_number_integer() && t[1].is_number())
                    into.push_back({t[0].get<int>(), t[1].get<double>()});
        };
        read(j["released"], released);
        read(j["started"], started);
    }
}

// Seconds from each shot's release on one table to its start on the other.
std::vector<double> ReleaseToStart(const ShotTimes& released, const ShotTimes& started) {
    // Shots are paired by turn, not by position, so one missing on either side does not shift the
    // others. Turn 4 released at 10.00 and started at 10.05 gives 0.05; a turn without a partner
    // gives nothing.
    std::map<int, double> startedAt;
    for (const auto& t : started) startedAt[t.turn] = t.at;
    std::vector<double> delays;
    for (const auto& t : released)
        if (auto s = startedAt.find(t.turn); s != startedAt.end()) delays.push_back(s->second - t.at);
    return delays;
}

// To a tenth, divided last so that the line shows 1.7 rather than 1.7000000000000002.
double Tenth(double v) {
    return std::round(v * 10) / 10;
}

nlohmann::ordered_json Milliseconds(std::vector<double> seconds) {
    std::vector<double> ms;
    for (double s : seconds) ms.push_back(s * 1000);
    // Sorted for the median and the maximum. With an even count the median is the upper of the
    // middle two: the third of four values. An empty list gives zeros.
    std::sort(ms.begin(), ms.end());
    double mean = 0;
    for (double v : ms) mean += v;
    if (!ms.empty()) mean /= static_cast<double>(ms.size());
    return {{"n", ms.size()},
            {"mean", Tenth(mean)},
            {"median", ms.empty() ? 0 : Tenth(ms[ms.size() / 2])},
            {"max", ms.empty() ? 0 : Tenth(ms.back())}};
}

// Takes seconds and returns milliseconds to a tenth. Ten values at 90 percent give index 9, the
// largest; `percent` has to stay below 100, or the index would run past the end.
double Percentile(std::vector<double> v, int percent) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return Tenth(v[v.size() * static_cast<size_t>(percent) / 100] * 1000);
}

}  // namespace

// The guest process's whole run. Returns 2 for an unreadable code, 1 for a broken match and 0
// otherwise, which the host reads as the exit code.
int RunOnlineGuest(const SimulationOptions& options, const std::string& codeText, int matchIndex,
                   std::ostream& out) {
    auto code = online::MatchCode::Parse(codeText);
    if (!code) {
        std::cerr << "--online-guest: not a match code: " << codeText << "\n";
        return 2;
    }
    SideResult r = PlaySide(options, online::Role::Guest, *code, matchIndex, kGuestSeconds, kMeetSeconds);
    // A nudged table has to show exactly one mismatch and one adoption. More would mean that
    // taking the host's table did not bring the two back together, fewer that the difference went
    // unnoticed.
    if (r.broken.empty() && r.nudged && (r.adopted != 1 || r.mismatches != 1))
        r.broken = "the table put wrong disagreed " + std::to_string(r.mismatches) +
                   " time(s) and took the host's " + std::to_string(r.adopted) + " time(s)";
    nlohmann::ordered_json line = {
        {"match", matchIndex}, {"released", TimesJson(r.released)}, {"started", TimesJson(r.started)}};
    // Written even for a broken match, so the host can still pair the shots that were made.
    // Messages go to the error stream, because the host reads this one as data.
    out << line.dump() << std::endl;
    if (!r.broken.empty()) {
        std::cerr << "online guest, match " << matchIndex << ": " << r.broken << "\n";
        return 1;
    }
    return 0;
}

int RunOnlineSimulation(const OnlineSimulationOptions& o, std::ostream& out) {
    int breaks = 0, played = 0, mismatches = 0;
    std::vector<double> allRtts, allDelays;
    const char* side = o.sides == OnlineSides::Host    ? "host"
                       : o.sides == OnlineSides::Guest ? "guest"
                                                       : nullptr;
    for (int m = o.match.firstMatch; m < o.match.firstMatch + o.match.matches; ++m) {
        // Depends on nothing but the seed and the match number, so two runs that each play one
        // side arrive at the same code.
        const online::MatchCode code = online::MatchCode::FromBits(MatchBits(o.match.seed, m) >> 8);
        SideResult r;
        std::vector<double> delays;
        if (o.sides == OnlineSides::Both) {
            // The guest goes first, as PlaySide holds this thread until the host's match is done.
            Guest guest = StartGuest(o, code, m);
            if (guest.pid < 0) {
                r.broken = "the guest process could not start";
            } else {
                r = PlaySide(o.match, online::Role::Host, code, m, o.maxMatchSeconds, kMeetSeconds);
                std::string guestText;
                // After a good match the guest gets 60 seconds to finish; after a broken one it is
                // killed after 5.
                const int guestExit = WaitGuest(guest, r.broken.empty() ? 60 : 5, guestText);
                // The host's own reason comes first; the guest's exit code is reported only when
                // the host saw nothing wrong.
                if (r.broken.empty() && guestExit != 0)
                    r.broken = "the guest ended with " + std::to_string(guestExit);
                ShotTimes guestReleased, guestStarted;
                ReadTimes(guestText, guestReleased, guestStarted);
                // Both directions are measured: the host's shots as the guest's table began them,
                // then the guest's as this one did.
                delays = ReleaseToStart(r.released, guestStarted);
                const std::vector<double> back = ReleaseToStart(guestReleased, r.started);
                delays.insert(delays.end(), back.begin(), back.end());
            }
        } else {
            const bool host = o.sides == OnlineSides::Host;
            // A guest alone gets 30 seconds more than a host for its match. Either waits up to 30
            // + 30 + 20 + 1 = 81 seconds for the other to appear.
            r = PlaySide(o.match, host ? online::Role::Host : online::Role::Guest, code, m,
                         host ? o.maxMatchSeconds : o.maxMatchSeconds + kPeerShotSeconds, kAloneMeetSeconds);
        }
        ++played;
        // Mismatches are summed but are no break in themselves, so they do not affect the exit
        // code.
        mismatches += r.mismatches;
        allRtts.insert(allRtts.end(), r.rtts.begin(), r.rtts.end());
        allDelays.insert(allDelays.end(), delays.begin(), delays.end());
        nlohmann::ordered_json line = {{"match", m}};
        if (side) line["side"] = side;
        // Keys keep the order in which they are added, so `side`, when there is one, comes right
        // after the match number.
        line.update(nlohmann::ordered_json{{"mode", GameModeName(o.match.mode)},
                                           {"seed", o.match.seed},
                                           {"code", code.Display()},
                                           {"winner", r.winner},
                                           {"shots", {r.shots[0], r.shots[1]}},
                                           {"turns", r.turns},
                                           {"agreed", r.agreed},
                                           {"mismatches", r.mismatches},
                                           {"ended", r.winner >= 0 ? "won" : "not ended"},
                                           {"rtt_ms", Milliseconds(r.rtts)}});
        // A side alone has no times from the other process to subtract, so it prints its raw ones;
        // with both sides the delays are ready.
        if (side) {
            line["released"] = TimesJson(r.released);
            line["started"] = TimesJson(r.started);
        } else {
            line["release_start_ms"] = Milliseconds(delays);
        }
        line["wall_ms"] = std::round(r.wallMs);
        if (!r.broken.empty()) line["broken"] = r.broken;
        out << line.dump() << std::endl;
        if (!r.broken.empty()) {
            ++breaks;
            std::cerr << "online match " << m << ": " << r.broken << "\n";
            // The broken match is already counted and printed. Stopping here leaves `matches` in
            // the summary below `requested`, unless it was the last one.
            if (!o.match.keepGoing) break;
        }
    }
    nlohmann::ordered_json summary = {{"summary", true}, {"online", true}};
    if (side) summary["side"] = side;
    summary.update(nlohmann::ordered_json{{"matches", played},
                                          {"requested", o.match.matches},
                                          {"mismatches", mismatches},
                                          {"breaks", breaks},
                                          {"rtt_ms_median", Percentile(allRtts, 50)},
                                          {"rtt_ms_p90", Percentile(allRtts, 90)}});
    if (!side) {
        summary["release_start_ms_median"] = Percentile(allDelays, 50);
        summary["release_start_ms_max"] =
            allDelays.empty() ? 0 : Tenth(*std::max_element(allDelays.begin(), allDelays.end()) * 1000);
    }
    out << summary.dump() << std::endl;
    // One broken match is enough for exit code 1, even when --keep-going let the rest be played.
    return breaks > 0 ? 1 : 0;
}

}  // namespace app
