#include "shell/MoreGameRend.h"

#include "app_state/GS.h"
#include "app_state/PlayerLinks.h"

void MoreGameRend::Start() {
    if (NameText) NameText->text = app_name;
}

std::string MoreGameRend::LinkFor(engine::PlatformKind platform, const std::string& androidLink,
                                  const std::string& storePagePrefix) {
    switch (platform) {
        case engine::PlatformKind::Android:
        case engine::PlatformKind::IPhone:
            return androidLink;
        case engine::PlatformKind::LinuxDesktop:
            break;
    }
    std::string page = engine::detail::RewriteMarketLink(androidLink, storePagePrefix);
    return page.empty() ? androidLink : page;
}

std::string MoreGameRend::Link() const {
    // The prefix is the build's setting, read from GS's statics: a tile works on
    // a screen without the global object too.
    return LinkFor(engine::AppServices::Platform(), Anroid_URL, GS::StoreAppPagePrefix);
}

void MoreGameRend::onOpen() {
    OpenLinkForPlayer(Link(), "the store page of " + app_name);
}
