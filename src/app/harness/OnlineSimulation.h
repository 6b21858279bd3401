#pragma once
// `--simulate N --online --broker HOST:PORT`: N whole matches between two
// engines that talk only through the broker, each in its own process (the
// game's components are single instances per process). This process hosts
// every match and plays the bottom side; for each match it starts a second
// copy of itself as the guest (`--online-guest CODE`), which plays the top
// side. Both sides' autoplay players shoot through the real input path; the
// other side's shots arrive as intents and are played on each table.
//
// `--online-side host|guest` plays only one side of each match and starts no
// second process: the two sides then run wherever the caller puts them (two
// network namespaces behind a slowed link, scripts/online-soak), meeting on the
// codes both work out from the seed.
//
// One JSON line per match: the shots, the turns whose resting tables both
// sides agreed on, the checksum mismatches (the goal is none), the round trip
// of each of this side's shots (sent until the other side's checksum of it
// came back) and the delay from a shot's release on one table to its start on
// the other (`release_start_ms`, both ways), then a summary; exit 1 when a match
// broke (no end, a stall, the guest gone or its table still wrong after it took
// the host's: a mismatch is counted, the guest takes the host's table and the
// match goes on). A side played alone cannot see
// the other's clock readings, so its lines carry its own instead (`released`,
// this side's shots as [turn, seconds]; `started`, the other side's as they
// began here; seconds of the machine's steady clock, which every process on it
// shares) for the caller to pair.
#include <iosfwd>
#include <string>

#include "app/harness/Simulation.h"

namespace app {

enum class OnlineSides { Both, Host, Guest };

struct OnlineSimulationOptions {
    SimulationOptions match;
    OnlineSides sides = OnlineSides::Both;
    std::string broker;            // HOST:PORT, given to the guest as it is
    std::string self;              // this program, to start the guest with
    double maxMatchSeconds = 180;  // wall clock
};

int RunOnlineSimulation(const OnlineSimulationOptions& options, std::ostream& out);
// The guest's side of one match (the child process): joins `code`, plays it to the
// end and writes its clock readings of the shots as one JSON line on `out`.
int RunOnlineGuest(const SimulationOptions& options, const std::string& code, int matchIndex,
                   std::ostream& out);

}  // namespace app
