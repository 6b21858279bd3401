/*
 * Passes a component's requests for sequences, named calls and its own removal to the engine that
 * owns its object, with the component itself as the key. Only the enabled state and the table of
 * named sequence factories are kept here. Calls that reach the engine go through m_object, so the
 * component must be attached to an object first.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/Object.h"

namespace engine {

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // Comes before the return below because RunStarts skips its list unless told to look.
    if (enabled) m_object->GetEngine().StartsDue();
    // Before Awake, or under an inactive object, only the flag changes; AwakeIfReady calls
    // OnEnable later.
    if (!m_awoken || !m_object->ActiveInHierarchy()) return;
    if (enabled && !m_enabledCalled) {
        m_enabledCalled = true;
        OnEnable();
    } else if (!enabled && m_enabledCalled) {
        m_enabledCalled = false;
        OnDisable();
    }
}

void Component::Destroy() {
    m_object->GetEngine().RequestDestroy(this);
}

void Component::StartSequence(Sequence sequence, const std::string& name) {
    m_object->GetEngine().StartSequence(this, std::move(sequence), name);
}

bool Component::StartSequence(const std::string& name) {
    auto it = m_namedSequences.find(name);
    if (it == m_namedSequences.end()) return false;
    // The factory makes a fresh sequence each time, so several may run under one name.
    StartSequence(it->second(), name);
    return true;
}

void Component::RegisterSequence(const std::string& name, std::function<Sequence()> factory) {
    m_namedSequences[name] = std::move(factory);
}

void Component::StopSequence(const std::string& name) {
    m_object->GetEngine().StopSequences(this, &name);
}
void Component::StopAllSequences() {
    m_object->GetEngine().StopSequences(this, nullptr);
}
int Component::RunningSequences() const {
    return m_object->GetEngine().CountSequences(this);
}

void Component::Invoke(const std::string& name, std::function<void()> call, float delay) {
    // The interval of -1 marks a call made once.
    m_object->GetEngine().AddInvoke(this, name, std::move(call), delay, -1);
}

void Component::InvokeRepeating(const std::string& name, std::function<void()> call, float delay,
                                float interval) {
    m_object->GetEngine().AddInvoke(this, name, std::move(call), delay, interval);
}

void Component::CancelInvoke(const std::string& name) {
    m_object->GetEngine().CancelInvokes(this, &name);
}
void Component::CancelInvoke() {
    m_object->GetEngine().CancelInvokes(this, nullptr);
}
bool Component::IsInvoking(const std::string& name) const {
    return m_object->GetEngine().HasInvoke(this, name);
}

}  // namespace engine
