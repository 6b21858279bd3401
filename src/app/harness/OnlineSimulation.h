#pragma once
// `--simulate N --online --broker HOST:PORT`: N whole matches between two
// engines that talk only through the broker, each in its own process (the
// game's components are single instances per process). This process hosts
// every match and plays the bottom side; for each match it starts a second
// copy of itself as the guest (`--online-guest CODE`), which plays the top
// side. Both sides' autoplay players shoot through the real input path; the
// other side's shots arrive as intents and are played on each table.
//
// One JSON line per match: the shots, the turns whose resting tables both
// sides agreed on, the checksum mismatches (the goal is none) and the round
// trip of each of this side's shots (sent until the guest's checksum of it
// came back), then a summary; exit 1 when a match broke (a mismatch, no end,
// the guest gone).
#include <iosfwd>
#include <string>

#include "app/harness/Simulation.h"

namespace app {

struct OnlineSimulationOptions {
    SimulationOptions match;
    std::string broker;            // HOST:PORT, given to the guest as it is
    std::string self;              // this program, to start the guest with
    double maxMatchSeconds = 180;  // wall clock
};

int RunOnlineSimulation(const OnlineSimulationOptions& options, std::ostream& out);
// The guest's side of one match (the child process): joins `code` and plays it to the end.
int RunOnlineGuest(const SimulationOptions& options, const std::string& code, int matchIndex);

}  // namespace app
