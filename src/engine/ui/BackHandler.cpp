/*
 * Registers the back handler on enable and removes it by token on disable; a nonzero token stops a
 * repeated enable from pushing a second entry.
 */
#include "engine/ui/BackHandler.h"

#include "engine/ui/EventSystem.h"

namespace engine {

void BackHandler::OnEnable() {
    EventSystem* es = EventSystem::Current();
    if (!es || m_token != 0) return;
    if (takesPointer) es->CancelPointer();
    m_token = es->PushBack([this] {
        if (onBack) onBack();
    });
}

void BackHandler::OnDisable() {
    if (m_token == 0) return;
    if (EventSystem* es = EventSystem::Current()) es->RemoveBack(m_token);
    m_token = 0;
}

}  // namespace engine
