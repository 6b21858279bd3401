/*
 * Fetches a picture over the web and puts it in an image view while a spinner turns. LoadIMG
 * starts the Load sequence, which waits frame by frame for the download and then for the decoding,
 * and passes the picture to LoadedImage. OnDisable stops the sequence and cancels the requests
 * that Load keeps in m_downloads.
 */
#include "shell/IMGLoader.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "app_state/GS.h"
#include "backends/render/PictureTask.h"

namespace {
// Degrees per frame: a fixed step, so the spin follows the frame rate.
constexpr float kSpinStepDegrees = -8.0f;
}  // namespace

void IMGLoader::Awake() {
    _rectLoader = preloader ? preloader->GetObjectPtr() : nullptr;
}

void IMGLoader::Update() {
    if (!_rectLoader) return;
    engine::Vector3 e = _rectLoader->LocalEulerAngles();
    e.z += kSpinStepDegrees;
    // Keeps the angle within one turn: -356 steps to -364, which becomes -4, the same direction.
    if (e.z <= -360.0f) e.z += 360.0f;
    _rectLoader->SetLocalEulerAngles(e);
}

void IMGLoader::LoadIMG(const std::string& url) {
    if (url.empty()) {
        ShowPreLoader(false);
        return;
    }
    if (!IsActiveAndEnabled()) return;
    StartSequence(Load(url), "Load");
}

void IMGLoader::LoadedImage(engine::SpritePtr _tex) {
    ShowPreLoader(false);
    isLoaded = true;
    if (icon) icon->sprite = std::move(_tex);
}

void IMGLoader::ShowPreLoader(bool show) {
    if (preloader) preloader->SetEnabled(show);
}

void IMGLoader::OnDisable() {
    StopAllSequences();
    for (auto& request : m_downloads) request->Cancel();
    m_downloads.clear();
}

// The address is taken by value: the sequence goes on over later frames, when the caller's string
// may be gone.
engine::Sequence IMGLoader::Load(std::string url) {
    ShowPreLoader(true);
    engine::WebClient& client = web ? *web : engine::WebClient::Shared();
    engine::WebRequestPtr request = client.Get(GS::getStringifyURl(url));
    m_downloads.push_back(request);
    while (!request->Done()) co_await engine::NextFrame();
    // Off the list once answered, so OnDisable cancels only requests still in progress.
    std::erase(m_downloads, request);

    const engine::WebResult& result = request->Result();
    if (!result.error.empty()) {
        spdlog::debug("picture {}: {}", request->Url(), result.error);
        co_return;
    }
    // Decoded off the main thread, in a child a deadline ends: frames go on meanwhile.
    engine::PictureTaskPtr decoding = engine::PictureTask::Start(result.body, request->Url(), maxPictureSide);
    while (!decoding->Done()) co_await engine::NextFrame();
    engine::SpritePtr picture = decoding->Picture();
    if (!picture) {
        spdlog::debug("picture {}: {}", request->Url(), decoding->Error());  // counts as a failed download
        co_return;
    }
    tmp = picture;
    LoadedImage(picture);
}
