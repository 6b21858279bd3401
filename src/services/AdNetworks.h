#pragma once
// What the advert façade asks of the two network adapters. The adapters are
// components of the scene; the façade only refers to them. AdNetworkAManager
// and AdNetworkBManager are the real ones; tests of the façade put fakes here.
//
// A show operation returns true when it has started showing a loaded advert,
// and false when none was loaded, in which case it has already asked its
// network to load a new one. ShowRewardBasedVideo keeps the callback only when
// it returns true, and calls it later from its own per-frame step, once that
// video was watched to the end.
#include <functional>
#include <memory>

#include "engine/Component.h"

// A callback without arguments or result: one object's method bound to it.
using OnRewardedVideoCOMPLETE = std::function<void()>;

enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

class AdNetworkA : public engine::Component {
public:
    virtual void ShowBanner(BannerPosition position) = 0;
    virtual void BannerVisibility(bool isVisible) = 0;
    virtual void Destroybanner() = 0;
    virtual bool ShowInterstial() = 0;
    virtual bool ShowInterstialOnly() = 0;
    virtual bool ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> callback) = 0;
    virtual bool isNetworkA_RewardAdLoaded() const = 0;
};

class AdNetworkB : public engine::Component {
public:
    virtual void BannerVisibility(bool isVisible) = 0;
    virtual void Destroybanner() = 0;
    virtual bool ShowInterstial() = 0;
    virtual bool ShowRewardBasedVideo(std::shared_ptr<OnRewardedVideoCOMPLETE> callback) = 0;
    virtual bool isNetworkB_RewardAdLoaded() const = 0;
};
