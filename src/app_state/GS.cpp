#include "app_state/GS.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>

#include "app_state/NativeRateApp.h"
#include "app_state/ToastHelper.h"
#include "backends/os/AppServices.h"
#include "backends/os/Preferences.h"

// Build settings (see the README): the defaults name the store's web pages and a
// placeholder maker id that a release build replaces with the real account's.
std::string GS::StoreAppPagePrefix = CARROM_STORE_APP_PAGE_PREFIX;
std::string GS::StoreDevPagePrefix = CARROM_STORE_DEV_PAGE_PREFIX;
std::string GS::MakerDeveloperId = CARROM_STORE_MAKER_ID;

namespace {

constexpr int kIconSide = 512;  // pixels: the picture shared with the store link
constexpr const char* kAimGuideKey = "aimguide";

engine::Preferences& Prefs() {
    return engine::Preferences::Instance();
}

// A skin index read back from the store always names a skin of the list.
int32_t ClampIndex(int32_t stored, size_t count) {
    if (stored < 0 || count == 0) return 0;
    return std::min<int32_t>(stored, static_cast<int32_t>(count) - 1);
}

engine::SpritePtr At(const std::vector<engine::SpritePtr>& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)]
                                                                  : nullptr;
}

// "1", "1.0", "12.34": digits with at most one point inside, and short.
bool IsPlainVersion(const std::string& text) {
    constexpr size_t kMaxVersionLength = 64;
    if (text.empty() || text.size() > kMaxVersionLength) return false;
    bool point = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '.' && !point && i > 0 && i + 1 < text.size())
            point = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return true;
}

}  // namespace

void GS::Awake() {
    engine::Current<GS>::Set(*this);
    // The desktop opens the store's web page where a phone would open the store app.
    engine::AppServices::SetStoreWebPrefix(StoreAppPagePrefix);
    GetObject().DontDestroyOnLoad();
    engine::AppServices::SetMultiTouch(false);
    engine::AppServices::KeepScreenOn(true);
    WriteIcon();
    statistics = Statistics{};
    LoadData();
}

void GS::OnDestroy() {
    engine::Current<GS>::Clear(*this);
}

void GS::WriteIcon() {
    // With no cache folder there is no icon file: never one in whatever
    // folder the game happened to be started from.
    std::string folder = engine::AppServices::CacheFolder();
    GameIconPath = folder.empty() ? std::string() : folder + "/icon.png";
    if (!gameIcon || GameIconPath.empty()) return;
    // The same picture every time: checked once per run (the harness makes a GS per
    // match), and drawn and written only when the file is missing or out of date.
    static bool checkedThisRun = false;
    if (checkedThisRun) return;
    checkedThisRun = true;
    if (!engine::SavePngIfChanged(*gameIcon, kIconSide, kIconSide, GameIconPath))
        spdlog::warn("could not write the game icon to {}", GameIconPath);
}

void GS::PlaySFX(int32_t id) {
    if (!isSound) return;
    if (id < 0 || static_cast<size_t>(id) >= _Clips.size() || !SFX) {
        spdlog::warn("PlaySFX({}): no such sound", id);
        return;
    }
    SFX->clip = _Clips[static_cast<size_t>(id)];
    SFX->Play();
}

void GS::LoadNextScene(const std::string& scene) {
    NextScene = scene;
    GetObject().GetEngine().LoadScene(scene);
}

void GS::LoadData() {
    auto& p = Prefs();
    isSound = p.GetInt("sound", 1) == 1;
    isVibrate = p.GetInt("vibrate", 1) == 1;
    isAimGuide = p.GetInt(kAimGuideKey, 1) == 1;
    StrikerIndex = ClampIndex(p.GetInt("StrikerIndex", 0), Strikers.size());
    TokanIndex = ClampIndex(p.GetInt("TokanIndex", 0), Tokans.size());
    BoardIndex = ClampIndex(p.GetInt("BoardIndex", 0), Boards.size());
    isAdsVisible = p.GetString("ADS", "YES") == "YES";
    computerLevel = kDefaultComputerLevel;
    if (p.HasKey(kComputerLevelKey)) {
        // Outside text: anything but a level's name gives the default level.
        const std::string text = p.GetString(kComputerLevelKey);
        if (!ParseComputerLevel(text, computerLevel))
            spdlog::warn("the stored computer level \"{}\" is none of easy, normal, hard; playing {}",
                         text.substr(0, 32), ComputerLevelName(kDefaultComputerLevel));
    }
    if (p.HasKey("version")) {
        // Outside text: anything but a short plain number is as good as absent.
        std::string text = p.GetString("version");
        if (IsPlainVersion(text)) {
            isFirst = false;
            version = std::strtof(text.c_str(), nullptr);
        } else {
            spdlog::warn("the stored version ({} bytes) is not a plain number; taken as absent", text.size());
        }
    }
    StrikerSprite = At(Strikers, StrikerIndex);
    TokanSprite = At(Tokans, TokanIndex);
    BoardSprite = At(Boards, BoardIndex);
    statistics.Load(p);
}

void GS::SaveData() {
    auto& p = Prefs();
    p.SetInt("sound", isSound ? 1 : 0);
    p.SetInt("vibrate", isVibrate ? 1 : 0);
    p.SetInt(kAimGuideKey, isAimGuide ? 1 : 0);
    p.SetInt("StrikerIndex", StrikerIndex);
    p.SetInt("TokanIndex", TokanIndex);
    p.SetInt("BoardIndex", BoardIndex);
    p.SetString(kComputerLevelKey, ComputerLevelName(computerLevel));
    p.SetString("version", engine::AppServices::Version());
    statistics.Save(p);
    p.Save();
}

std::string GS::getShareRateUrl() const {
    return StoreAppPagePrefix + engine::AppServices::Identifier();
}

std::string GS::getSTORELink() const {
    return StoreDevPagePrefix + MakerDeveloperId + "&hl=en";
}

void GS::RateApp() {
    NativeRateApp rate;
    rate.RateApp(engine::AppServices::Identifier());
}

void GS::ShowToastMsg(const std::string& str, int32_t duration) {
    ToastPlugin::ToastHelper::ShowToast(str, duration);
}

std::string GS::getStringifyURl(const std::string& url) {
    auto removeAll = [](std::string s, const std::string& what) {
        for (size_t at; (at = s.find(what)) != std::string::npos;) s.erase(at, what.size());
        return s;
    };
    std::string s = removeAll(url, "http:\\/\\/");
    s = removeAll(s, "\\");
    std::string out;
    for (char c : s) out += c == ' ' ? std::string("%20") : std::string(1, c);
    // A secure address keeps its own scheme: prefixing it would make "http://https://...".
    if (out.rfind("https://", 0) == 0) return out;
    return out.find("http://") != std::string::npos ? out : "http://" + out;
}

bool GS::internetAvail() const {
    return engine::AppServices::InternetReachability() != engine::Reachability::NotReachable;
}
