#pragma once
// Links the player asked for (a store page, the feedback e-mail), opened through
// the platform's checked opener. When the link is refused or nothing on the
// device can open it, the player is told so in a short toast, and the log says
// which of the two it was: a tap never just does nothing.
#include <string>

// `what` names the destination for the player: "the store page". A caller
// that offers its own way out when nothing can open the link (the feedback
// address to copy) passes false for `sayWhenNothingOpens`.
bool OpenLinkForPlayer(const std::string& url, const std::string& what, bool sayWhenNothingOpens = true);
