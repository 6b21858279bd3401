#include "shell/MoreGameRend.h"

#include <spdlog/spdlog.h>

#include "platform/services/AppServices.h"

void MoreGameRend::Start() {
    if (NameText) NameText->text = app_name;
}

void MoreGameRend::onOpen() {
    if (!engine::AppServices::OpenURL(Anroid_URL))
        spdlog::warn("more games: the link {} was refused", Anroid_URL);
}
