#include "services/NetworkCheck.h"

#include <spdlog/spdlog.h>

#include "backends/os/AppServices.h"

float NetworkCheck::RespTime = 0;
int NetworkCheck::Speed = 1;
std::string NetworkCheck::DefaultBaseURL = "https://www.example.com/";

namespace {
constexpr double kStartWaitSeconds = 2.0;
constexpr double kCycleSeconds = 2.0;
constexpr double kRobotCycleSeconds = 3.0;
constexpr double kNoNetworkPollSeconds = 1.0;
constexpr int kMissesTolerated = 2;  // Speed drops at the third miss in a row
constexpr float kRespTimeReply = 0;
constexpr float kRespTimeMiss = 100;
constexpr int kSpeedGood = 1;
constexpr int kSpeedPoor = 0;
constexpr const char* kCheckPath = "check";
// How often a waiting request is looked at. Not every frame: a wait on the
// next frame keeps the window drawing at full rate, and a silent server
// keeps a request waiting all the time.
constexpr double kReplyPollSeconds = 0.1;
}  // namespace

bool NetworkCheck::IsInternetConnection() {
    return engine::AppServices::InternetReachability() != engine::Reachability::NotReachable;
}

bool NetworkCheck::NetworkReported() const {
    return reachability ? reachability() : IsInternetConnection();
}

void NetworkCheck::Awake() {
    Speed = kSpeedGood;
}

void NetworkCheck::Start() {
    StartSequence(CheckInternetSpeed(), "CheckInternetSpeed");
}

void NetworkCheck::OnDestroy() {
    StopAllSequences();
}

void NetworkCheck::SetSpeed(int speed) {
    if (speed == Speed) return;
    Speed = speed;
    spdlog::info("connection: {}", speed == kSpeedGood ? "good" : "poor");
}

engine::Sequence NetworkCheck::CheckInternetSpeed() {
    co_await engine::WaitRealtime(kStartWaitSeconds);
    for (;;) {
        if (!NetworkReported()) {
            co_await engine::WaitRealtime(kNoNetworkPollSeconds);
            continue;
        }
        isPongReceived = false;
        if (!PingInFlight()) StartSequence(PingOnServer(), "PingOnServer");
        co_await engine::WaitRealtime(is_Robot ? kRobotCycleSeconds : kCycleSeconds);
        if (isPongReceived) {
            SetSpeed(kSpeedGood);
            MissCounter = 0;
            RespTime = kRespTimeReply;
        } else {
            ++MissCounter;
            if (MissCounter > kMissesTolerated) SetSpeed(kSpeedPoor);
            RespTime = kRespTimeMiss;
        }
    }
}

bool NetworkCheck::PingInFlight() const {
    return m_ping && !m_ping->Done();
}

engine::Sequence NetworkCheck::PingOnServer() {
    engine::WebClient& client = web ? *web : engine::WebClient::Shared();
    // The reply's body is never read, so it is not kept.
    engine::WebRequestPtr request = client.Get(BaseURL + kCheckPath, false);
    m_ping = request;
    while (!request->Done()) co_await engine::WaitRealtime(kReplyPollSeconds);
    isPongReceived = request->Result().error.empty();
}
