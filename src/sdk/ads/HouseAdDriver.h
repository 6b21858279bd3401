#pragma once
// The house advert network's presence in the scene: a root object of its own,
// kept last among the roots so that what it draws is over everything, that
// ticks the network's clock each frame and draws what the network shows: the
// full-screen advert (creative, close control, a video's countdown and
// progress) and the banner strips. A full-screen advert covers the screen with
// a backdrop that swallows every press; a banner only its own strip.
#include <map>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "sdk/ads/HouseAdNetwork.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace engine::ads {

class HouseAdDriver : public Component {
public:
    HouseAdNetwork* network = nullptr;  // set by the network; cleared when it goes

    void Update() override;
    // A full-screen advert counts down and fills its progress bar by the frame.
    bool WantsFrames() const override { return network && network->Shown().showing; }
    void OnDestroy() override;

    // Canvas layout of what is drawn (1080x1920 reference units).
    static constexpr float kBannerWidth = 960;  // a phone's 320x50 banner on a 360-wide screen
    static constexpr float kBannerHeight = 150;

private:
    void KeepOnTop();
    bool BannerGone() const;  // a strip's object was destroyed under us
    void SyncFullScreen();
    void SyncBanners();
    void BuildFullScreen(HouseAdNetwork::SlotId slot, AdFormat format, int creative);

    uint64_t m_syncedRevision = ~uint64_t{0};  // the network's revision last built
    Ref<Object> m_full;
    HouseAdNetwork::SlotId m_fullSlot = 0;
    Image* m_progress = nullptr;
    Text* m_countdown = nullptr;
    Ref<Object> m_close;
    Ref<Object> m_closeWait;
    Text* m_closeWaitText = nullptr;
    std::map<HouseAdNetwork::SlotId, Ref<Object>> m_banners;
    struct Strip {
        BannerAnchor anchor;
        int creative;
    };
    std::vector<std::pair<HouseAdNetwork::SlotId, Strip>> m_wanted;  // this frame's banners, in slot order
};

}  // namespace engine::ads
