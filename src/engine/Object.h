#pragma once
// An Object is a node of the scene: a name, a tag, an active flag, a place in
// its parent's ordered children (sibling order is draw order), a 2D transform
// and the components that give it behaviour.
//
// Transform: local position (world units or canvas units, whatever the parent
// chain scales to), an Euler rotation in degrees of which only z turns anything
// (the game is seen from above), and a local scale. World values are composed
// through the parent chain, scale included. They are kept once worked out and
// worked out again only after this object's or an ancestor's transform, or its
// parent, changed (every such write marks the subtree below), with the very same
// arithmetic as a walk up the chain, so a cached value equals a fresh one bit
// for bit.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Cast.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {

class Component;
class Engine;

// A 2D affine transform: p' = M * p + t.
struct Affine2D {
    float a = 1, b = 0, c = 0, d = 1;  // [a c; b d]
    float tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vector2 ApplyVector(Vector2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2D operator*(const Affine2D& o) const;
    Affine2D Inverse() const;
};

class Object final : public Handled {
public:
    std::string name;
    std::string tag;

    ~Object() override;

    Engine& GetEngine() const { return *m_engine; }

    // --- Hierarchy ---------------------------------------------------------
    Object* Parent() const { return m_parent; }
    const std::vector<Object*>& Children() const { return m_children; }
    // Keeps the world position, rotation and scale when worldPositionStays.
    void SetParent(Object* parent, bool worldPositionStays = false);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // A direct or deeper child by name; a path "a/b" walks down by names.
    Object* Find(const std::string& path) const;
    bool IsChildOf(const Object* ancestor) const;

    // --- Activation --------------------------------------------------------
    bool ActiveSelf() const { return m_activeSelf; }
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // --- Transform ---------------------------------------------------------
    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p);
    Vector3 LocalEulerAngles() const { return m_localEuler; }
    void SetLocalEulerAngles(Vector3 e);
    float LocalAngle() const { return m_localEuler.z; }
    void SetLocalAngle(float degrees);
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s);

    Vector3 Position() const { return World().position; }
    void SetPosition(Vector3 world);
    float Angle() const { return World().angle; }  // world rotation about z, degrees
    void SetAngle(float worldDegrees);
    Vector3 LossyScale() const { return World().lossyScale; }  // product of the scales up the chain
    // World direction of the local +y axis.
    Vector3 Up() const;
    void SetUp(Vector3 worldDirection);
    Affine2D LocalToWorld() const { return World().matrix; }
    // LocalToWorld().Inverse(), kept as well.
    Affine2D WorldToLocal() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    // Bumped whenever this object's own transform is written by code; the
    // physics layer compares it to learn that a body must follow.
    uint64_t TransformVersion() const { return m_transformVersion; }

    // --- Components --------------------------------------------------------
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_components; }

    // --- Life --------------------------------------------------------------
    // Destruction happens at the end of the frame; until then the object lives.
    void Destroy();
    bool IsDestroying() const { return m_destroying; }
    void DontDestroyOnLoad();
    bool SurvivesLoad() const;

private:
    friend class Engine;
    friend class Component;
    explicit Object(Engine* engine) : m_engine(engine) {}
    void AttachComponent(Component* c);
    void DetachFromParent();
    void PropagateActivation(bool nowActive);
    void TouchTransform();
    // The world values, worked out again first when a write marked them stale.
    struct WorldValues {
        Affine2D matrix;
        Vector3 position;
        Vector3 lossyScale;
        float angle = 0;
    };
    const WorldValues& World() const {
        if (m_worldStale) RefreshWorld();
        return m_world;
    }
    void RefreshWorld() const;
    // Recomputes the cached hierarchy activation of this object and below.
    void RefreshHierarchyActive();

    Engine* m_engine;
    Object* m_parent = nullptr;
    std::vector<Object*> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    Vector3 m_localPosition;
    Vector3 m_localEuler;
    Vector3 m_localScale{1, 1, 1};
    uint64_t m_transformVersion = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;  // m_activeSelf and every ancestor's, kept up to date
    // sin and cos of the local z angle, recomputed only when the angle changes.
    mutable float m_trigAngle = 0, m_cos = 1, m_sin = 0;
    mutable WorldValues m_world;
    mutable Affine2D m_worldToLocal;
    mutable bool m_worldStale = true;  // set by TouchTransform on this object and every one below
    mutable bool m_inverseStale = true;
    bool m_destroying = false;
    bool m_survivesLoad = false;
};

}  // namespace engine

#include "engine/Component.h"

namespace engine {

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    Component* base = raw;
    base->m_object = this;
    base->m_activeInHierarchy = &m_activeInHierarchy;
    // A class that does not override a phase callback has Component's own,
    // which does nothing: the engine need not visit it in that phase.
    base->m_runsFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    base->m_runsUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    m_components.push_back(std::move(owned));
    AttachComponent(raw);
    return raw;
}

template <class T>
T* Object::GetComponent() const {
    for (auto& c : m_components)
        if (!c->IsDestroying())
            if (auto* t = FastCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : m_components)
        if (!c->IsDestroying())
            if (auto* t = FastCast<T>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Object* child : m_children)
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !ActiveInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Object* child : m_children)
        for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* Object::GetComponentInParent() const {
    for (const Object* o = this; o; o = o->m_parent)
        if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
