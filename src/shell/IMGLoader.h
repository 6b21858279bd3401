#pragma once
// A picture downloaded from a web address, shown in an image view, with a
// small spinner turning while it loads. A failed download (no reply, an error
// status, bytes that are not a picture) changes nothing: the spinner keeps
// turning over whatever picture was there, so a built-in picture stays in
// place. Disabling the component abandons every download in progress: its
// picture is never shown, even when the reply arrives later.
#include <string>
#include <vector>

#include "backends/os/WebClient.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"

class IMGLoader : public engine::Component {
public:
    // --- Scene data ---------------------------------------------------------
    engine::Image* icon = nullptr;       // shows the downloaded picture
    engine::Image* preloader = nullptr;  // the spinner, enabled while loading

    // --- State ----------------------------------------------------------------
    engine::SpritePtr tmp;                  // the last picture downloaded
    engine::Object* _rectLoader = nullptr;  // the spinner's object, turned every frame
    bool isLoaded = false;                  // a picture has been shown
    engine::WebClient* web = nullptr;       // the client to use; the shared one when null
    // The largest side kept of a downloaded picture, in pixels: a larger one is
    // scaled down while it is decoded. Set to the size the icon is shown at.
    int maxPictureSide = kDefaultPictureSide;
    static constexpr int kDefaultPictureSide = 512;

    void LoadIMG(const std::string& url);
    void LoadedImage(engine::SpritePtr _tex);
    void ShowPreLoader(bool show);

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Sequence Load(std::string url);
    std::vector<engine::WebRequestPtr> m_downloads;  // in progress, cancelled when disabled
};
