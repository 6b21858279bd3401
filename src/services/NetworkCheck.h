#pragma once
// Tells whether the internet is really reachable, beyond the device's own
// report of a network. While a network is reported it asks a fixed endpoint
// once a cycle and rates the connection good (Speed 1) or poor (Speed 0, from
// the third cycle in a row without a reply). It lives on the global object, so
// the rating survives scene changes; any screen may read the two statics.
//
// At most one request is in flight. A cycle whose previous request is still
// waiting starts none: it never cancels that request, which still overwrites
// isPongReceived when it finishes, so it counts for the cycle in which it
// finishes, and a cycle in which it goes on waiting is a miss. A silent server
// therefore costs one open request at a time, however long it keeps still.
#include <functional>
#include <string>

#include "backends/os/WebClient.h"
#include "engine/Component.h"

class NetworkCheck : public engine::Component {
public:
    static float RespTime;  // 0 after a cycle with a reply, 100 after one without
    static int Speed;       // 1 good, 0 poor

    int MissCounter = 0;
    bool isPongReceived = false;
    bool is_Robot = false;  // the longer cycle
    std::string BaseURL = DefaultBaseURL;

    // The endpoint's base, "/"-terminated; the probe asks its path "check".
    static std::string DefaultBaseURL;

    // False when the device reports no reachable network.
    static bool IsInternetConnection();

    // Seams: the reachability report (the device's when empty) and the web
    // client (the shared one when null).
    std::function<bool()> reachability;
    engine::WebClient* web = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Sequence CheckInternetSpeed();
    engine::Sequence PingOnServer();
    bool PingInFlight() const;
    engine::WebRequestPtr m_ping;  // the last request started
    bool NetworkReported() const;
    void SetSpeed(int speed);
};
