#include "sdk/ads/HouseAdDriver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/Text.h"

namespace engine::ads {

namespace {

constexpr float kCanvasToWorld = 1.0f / 192;  // the camera shows 10 world units top to bottom
constexpr float kCanvasHalfWidth = 540, kCanvasHalfHeight = 960;

// The creatives promote the game itself: its rule sets, the mini game, the store.
const char* const kFullScreenCreatives[] = {"ads/house_carrom.svg", "ads/house_snakeladder.svg",
                                            "ads/house_skins.svg", "ads/house_freestyle.svg"};
// A rewarded video is asked for by the store itself: it shows the games, never the store's skins.
const char* const kRewardedCreatives[] = {"ads/house_carrom.svg", "ads/house_snakeladder.svg",
                                          "ads/house_freestyle.svg"};
const char* const kBannerCreatives[] = {"ads/banner_carrom.svg", "ads/banner_snakeladder.svg",
                                        "ads/banner_skins.svg"};

Object* Child(Object* parent, const char* name, Vector2 pos = {}) {
    Object* o = parent->GetEngine().CreateObject(name, parent);
    o->SetLocalPosition(pos);
    return o;
}

Image* Picture(Object* parent, const char* name, const std::string& asset, Vector2 size, Vector2 pos = {}) {
    auto* img = Child(parent, name, pos)->AddComponent<Image>();
    img->sprite = LoadSprite(asset);
    img->size = size;
    img->raycastTarget = false;
    return img;
}

Image* Rect(Object* parent, const char* name, Color color, Vector2 size, Vector2 pos = {}) {
    auto* img = Child(parent, name, pos)->AddComponent<Image>();
    img->color = color;
    img->size = size;
    img->raycastTarget = false;
    return img;
}

Text* Label(Object* parent, const char* name, const std::string& text, float size, Vector2 box, Vector2 pos) {
    auto* t = Child(parent, name, pos)->AddComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->size = box;
    t->bold = true;
    return t;
}

Vector2 BannerCentre(BannerAnchor anchor) {
    const float x = kCanvasHalfWidth - HouseAdDriver::kBannerWidth / 2;
    const float y = kCanvasHalfHeight - HouseAdDriver::kBannerHeight / 2;
    switch (anchor) {
        case BannerAnchor::Top:
            return {0, y};
        case BannerAnchor::Bottom:
            return {0, -y};
        case BannerAnchor::TopLeft:
            return {-x, y};
        case BannerAnchor::TopRight:
            return {x, y};
        case BannerAnchor::BottomLeft:
            return {-x, -y};
        case BannerAnchor::BottomRight:
            return {x, -y};
        case BannerAnchor::Center:
            return {0, 0};
    }
    return {0, y};
}

}  // namespace

void HouseAdDriver::Update() {
    if (!network) return;
    network->Tick(GameTime().unscaledDeltaTime);
    KeepOnTop();
    // The canvas of the adverts follows the camera, as the scene's own canvas does.
    // Written only when they change: a write marks everything below for its
    // world values to be worked out again.
    Vector3 at{0, 0, 0};
    if (Camera* cam = Camera::Main()) at = cam->GetObject().Position();
    Object& self = GetObject();
    const Vector3 place{at.x, at.y, 0}, scale{kCanvasToWorld, kCanvasToWorld, 1};
    if (!(self.LocalPosition() == place)) self.SetLocalPosition(place);
    if (!(self.LocalScale() == scale)) self.SetLocalScale(scale);
    // The strips and the full-screen advert stand as the slots say: worked out
    // again when a slot changed (or a strip was destroyed from outside), and by
    // the frame while a full-screen advert counts down. Read before the
    // slots: a change in between is built again next frame.
    uint64_t revision;
    {
        std::lock_guard<std::mutex> lock(network->m_mutex);
        revision = network->m_revision;
    }
    if (revision == m_syncedRevision && m_fullSlot == 0 && !BannerGone()) return;
    m_syncedRevision = revision;
    SyncBanners();
    SyncFullScreen();
}

bool HouseAdDriver::BannerGone() const {
    return std::any_of(m_banners.begin(), m_banners.end(), [](const auto& b) { return !b.second; });
}

void HouseAdDriver::OnDestroy() {
    if (network) network->DriverGone(this);
}

void HouseAdDriver::KeepOnTop() {
    Engine& eng = GetObject().GetEngine();
    const auto& roots = eng.Roots();
    if (!roots.empty() && roots.back() != &GetObject())
        eng.ReorderRoot(&GetObject(), static_cast<int>(roots.size()));
}

void HouseAdDriver::SyncBanners() {
    // In slot order (the slots are a map); kept to reuse its storage.
    auto& wanted = m_wanted;
    wanted.clear();
    {
        std::lock_guard<std::mutex> lock(network->m_mutex);
        for (auto& [id, s] : network->m_slots)
            if (s.format == AdFormat::Banner && s.state == HouseAdNetwork::State::Ready && s.bannerVisible)
                wanted.push_back({id, {s.anchor, static_cast<int>(id % std::size(kBannerCreatives))}});
    }
    auto isWanted = [&wanted](HouseAdNetwork::SlotId id) {
        return std::any_of(wanted.begin(), wanted.end(), [id](const auto& w) { return w.first == id; });
    };
    for (auto it = m_banners.begin(); it != m_banners.end();) {
        if (!isWanted(it->first) || !it->second) {
            if (Object* o = it->second.Get()) o->Destroy();
            it = m_banners.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [id, strip] : wanted) {
        Object* o = m_banners[id].Get();
        if (!o) {
            Image* img = Picture(&GetObject(), "Banner", kBannerCreatives[strip.creative],
                                 {kBannerWidth, kBannerHeight});
            img->raycastTarget = true;
            o = &img->GetObject();
            HouseAdNetwork* net = network;
            HouseAdNetwork::SlotId slot = id;
            o->AddComponent<Button>()->onClick = [net, slot] { net->PressBanner(slot); };
            o->GetComponent<Button>()->pressedScale = 1;
            m_banners[id].Reset(o);
        }
        const Vector3 centre = BannerCentre(strip.anchor);
        if (!(o->LocalPosition() == centre)) o->SetLocalPosition(centre);
    }
}

void HouseAdDriver::SyncFullScreen() {
    ShownAdvert shown = network->Shown();
    HouseAdNetwork::SlotId slot = 0;
    int creative = 0;
    if (shown.showing) {
        std::lock_guard<std::mutex> lock(network->m_mutex);
        slot = network->m_shownSlot;
        if (auto it = network->m_slots.find(slot); it != network->m_slots.end())
            creative = it->second.creative;
    }
    if (slot != m_fullSlot || (slot && !m_full)) {
        if (Object* o = m_full.Get()) o->Destroy();
        m_full.Reset();
        m_progress = nullptr;
        m_countdown = nullptr;
        m_closeWaitText = nullptr;
        m_fullSlot = slot;
        if (slot) BuildFullScreen(slot, shown.format, creative);
    }
    if (!m_full) return;
    // The full-screen advert is drawn after the banners: above them.
    m_full->SetSiblingIndex(static_cast<int>(GetObject().Children().size()) - 1);
    if (Object* c = m_close.Get()) c->SetActive(shown.canClose);
    if (Object* w = m_closeWait.Get()) w->SetActive(!shown.canClose);
    if (m_closeWaitText) m_closeWaitText->text = std::to_string(static_cast<int>(std::ceil(shown.remaining)));
    if (shown.format == AdFormat::Rewarded) {
        const double length = network->Settings().videoLength;
        if (m_progress)
            m_progress->fillAmount = length > 0 ? static_cast<float>(1.0 - shown.remaining / length) : 1;
        if (m_countdown)
            m_countdown->text =
                shown.remaining > 0
                    ? "Reward in " + std::to_string(static_cast<int>(std::ceil(shown.remaining))) + " s"
                    : "Reward earned! Close to collect it";
    }
}

void HouseAdDriver::BuildFullScreen(HouseAdNetwork::SlotId, AdFormat format, int creative) {
    Object* root = Child(&GetObject(), "FullScreenAdvert");
    m_full.Reset(root);
    HouseAdNetwork* net = network;
    // The back button belongs to the advert while it is up: it closes it once it
    // may be closed (a video early, unrewarded), and never reaches the screen below.
    root->AddComponent<BackHandler>()->onBack = [net] { net->PressClose(); };
    // The backdrop takes every press that misses the advert's own controls.
    // It is opaque: a full-screen advert covers the app, and the renderer
    // then draws nothing beneath it (nor keeps those pictures). It reaches
    // well past the canvas: the view's edges fall inside pixels at most window
    // sizes and the frame takes every pixel they touch, so a backdrop just the
    // canvas's size left a column of the app showing, and the app was drawn.
    Image* backdrop =
        Rect(root, "Backdrop", Color::Hex(0x05070c), {4 * kCanvasHalfWidth, 4 * kCanvasHalfHeight});
    backdrop->raycastTarget = true;

    const bool rewarded = format == AdFormat::Rewarded;
    const char* const* creatives = rewarded ? kRewardedCreatives : kFullScreenCreatives;
    const int n =
        static_cast<int>(rewarded ? std::size(kRewardedCreatives) : std::size(kFullScreenCreatives));
    Image* art = Picture(root, "Creative", creatives[((creative % n) + n) % n], {960, 1500}, {0, 30});
    art->raycastTarget = true;
    auto* tap = art->GetObject().AddComponent<Button>();
    tap->pressedScale = 1;
    tap->onClick = [net] { net->PressCreative(); };

    Picture(root, "AdBadge", "ads/ad_badge.svg", {120, 60}, {-400, 840});

    Image* close = Picture(root, "Close", "ads/close.svg", {110, 110}, {430, 840});
    close->raycastTarget = true;
    close->GetObject().AddComponent<Button>()->onClick = [net] { net->PressClose(); };
    m_close.Reset(&close->GetObject());

    Image* wait = Picture(root, "CloseWait", "ads/close_wait.svg", {110, 110}, {430, 840});
    m_closeWaitText = Label(&wait->GetObject(), "Seconds", "", 52, {110, 110}, {0, -4});
    m_closeWait.Reset(&wait->GetObject());

    if (format == AdFormat::Rewarded) {
        Rect(root, "ProgressTrack", Color::Hex(0xffffff, 0.25f), {900, 26}, {0, -820});
        m_progress = Rect(root, "Progress", Color::Hex(0xffc83d), {900, 26}, {0, -820});
        m_progress->fillMethod = FillMethod::Horizontal;
        m_progress->fillAmount = 0;
        m_countdown = Label(root, "Countdown", "", 50, {900, 80}, {0, -890});
        // A video can always be closed; early, the reward is lost.
        m_closeWait->SetActive(false);
    }
}

}  // namespace engine::ads
