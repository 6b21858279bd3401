#pragma once
// The dashboard's online panel (shell/OnlinePanel): its four pages in the
// pop-ups' wooden style, built under the dashboard's root.
#include "engine/Engine.h"
#include "engine/Object.h"

class OnlinePanel;
class ResumeOffer;

namespace scenes {

OnlinePanel* BuildOnlinePanel(engine::Object* parent);
// The offer to go back into an online match the game was closed in (shell/ResumeOffer).
ResumeOffer* BuildResumeOffer(engine::Object* parent);

// For looking at the panel by hand and in screenshots: the dashboard with the
// panel open on a page ("Online", "OnlineCreate", "OnlineJoin", "OnlineBroker"), or with the
// mode pop-up open ("OnlineModes").
void RegisterOnlineScenes();

}  // namespace scenes
