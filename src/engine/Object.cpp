/*
 * Keeps the scene tree and works out where each object stands in it. Writes change local values
 * and mark the subtree stale; the next read of a world value recomputes it, refreshing stale
 * ancestors on the way. World setters convert back to local values through the parent and then use
 * the local setters. Root order, activation changes, new components and destruction are passed on
 * to the engine.
 */
#include "engine/Object.h"

#include <algorithm>
#include <cassert>

#include "engine/Engine.h"

namespace engine {

// The product applies o first and then this one, so a parent's matrix stands on the left of its
// child's.
Affine2D Affine2D::operator*(const Affine2D& o) const {
    Affine2D r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

Affine2D Affine2D::Inverse() const {
    float det = a * d - b * c;
    Affine2D r;
    if (std::fabs(det) < 1e-20f) {  // a zero scale somewhere: nothing maps back; keep the translation
        r.tx = -tx;
        r.ty = -ty;
        return r;
    }
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // Chosen so that the old translation maps back to the origin. With scale 2 and tx 6, a is 0.5
    // and tx is -3, so the point 8 returns to 1.
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
}

Object::~Object() = default;

// --- Hierarchy ---------------------------------------------------------------

void Object::DetachFromParent() {
    // A parentless object is listed by the engine instead, so either way it leaves exactly one
    // list.
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parent = nullptr;
    } else {
        m_engine->RemoveRoot(this);
    }
}

void Object::SetParent(Object* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    assert(parent != this && (!parent || !parent->IsChildOf(this)) &&
           "a parent cannot be its own descendant");
    // World values must be read before the move, since afterwards they would be composed through
    // the new parent.
    Vector3 worldPos = Position();
    float worldAngle = Angle();
    Vector3 worldScale = LossyScale();
    bool wasActive = ActiveInHierarchy();

    DetachFromParent();
    m_parent = parent;
    if (parent)
        parent->m_children.push_back(this);
    else
        m_engine->MakeRoot(this);
    RefreshHierarchyActive();

    if (worldPositionStays) {
        Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
        // On an axis where the parent's scale is about zero no local scale can restore the world
        // one, so the world value is taken as it is. Otherwise a world scale of 2 under a parent
        // scale of 4 gives 0.5.
        auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        m_localScale = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                        safeDiv(worldScale.z, parentScale.z)};
        SetAngle(worldAngle);
        SetPosition(worldPos);
    }
    // Needed when the world position is not kept: no setter has run then, yet the new parent
    // changes every world value below.
    TouchTransform();
    bool nowActive = ActiveInHierarchy();
    // Told last, when lists, flags and transform are already settled, and only if the state
    // flipped.
    if (wasActive != nowActive) m_engine->ObjectActivationChanged(this, nowActive);
}

int Object::SiblingIndex() const {
    const auto& list = m_parent ? m_parent->m_children : m_engine->Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return static_cast<int>(it - list.begin());
}

void Object::SetSiblingIndex(int index) {
    if (!m_parent) {
        m_engine->ReorderRoot(this, index);
        return;
    }
    auto& list = m_parent->m_children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The size is taken after the removal, so the largest index is the last place: among four
    // children, 9 becomes 3.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Object::SetAsLastSibling() {
    // Far beyond any real child count, so among a parent's children the clamp turns it into the
    // end.
    SetSiblingIndex(1 << 30);
}
void Object::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Direct children are tried before deeper ones. With a path, the first name must be a direct
// child, but the last may lie at any depth below the one before it; children sharing a name are
// tried in turn.
Object* Object::Find(const std::string& path) const {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Object* child : m_children) {
        if (child->name == head) {
            if (slash == std::string::npos) return child;
            if (Object* found = child->Find(path.substr(slash + 1))) return found;
        }
    }
    if (slash == std::string::npos)
        for (Object* child : m_children)
            if (Object* found = child->Find(path)) return found;
    return nullptr;
}

// Starts at the parent, so an object is not a child of itself.
bool Object::IsChildOf(const Object* ancestor) const {
    for (const Object* o = m_parent; o; o = o->m_parent)
        if (o == ancestor) return true;
    return false;
}

// --- Activation --------------------------------------------------------------

void Object::RefreshHierarchyActive() {
    // Reads the parent's cached flag, which must already be current; hence the parent is set
    // before its children are visited.
    bool active = m_activeSelf && (!m_parent || m_parent->m_activeInHierarchy);
    m_activeInHierarchy = active;
    for (Object* child : m_children) child->RefreshHierarchyActive();
}

void Object::SetActive(bool active) {
    if (m_activeSelf == active) return;
    bool was = ActiveInHierarchy();
    m_activeSelf = active;
    RefreshHierarchyActive();
    bool now = ActiveInHierarchy();
    // Under an inactive parent the own flag changes but the hierarchy state does not, so the
    // engine hears nothing.
    if (was != now) m_engine->ObjectActivationChanged(this, now);
}

// --- Transform ---------------------------------------------------------------

void Object::TouchTransform() {
    ++m_transformVersion;
    m_worldStale = true;
    // Children already stale are visited too, because their version must rise with each write
    // above them.
    for (Object* child : m_children) child->TouchTransform();
}

void Object::SetLocalPosition(Vector3 p) {
    m_localPosition = p;
    TouchTransform();
}

void Object::SetLocalEulerAngles(Vector3 e) {
    m_localEuler = e;
    TouchTransform();
}

void Object::SetLocalAngle(float degrees) {
    m_localEuler.z = degrees;
    TouchTransform();
}

void Object::SetLocalScale(Vector3 s) {
    m_localScale = s;
    TouchTransform();
}

void Object::RefreshWorld() const {
    // The same operations, in the same order, as composing the chain afresh:
    // the parent's world matrix times this local one, the position through the
    // parent's matrix, z through the parent's z and lossy scale, the angle as a
    // sum up the chain, and the scale as a product taken from here upwards.
    if (m_trigAngle != m_localEuler.z) {
        float r = m_localEuler.z * kDeg2Rad;
        m_cos = std::cos(r);
        m_sin = std::sin(r);
        m_trigAngle = m_localEuler.z;
    }
    const float cs = m_cos, sn = m_sin;
    Affine2D local;
    // The first column is the turned x axis times the x scale, the second the y axis times the y
    // scale: at 90 degrees with scale (2, 1), b is 2 and c is -1.
    local.a = cs * m_localScale.x;
    local.b = sn * m_localScale.x;
    local.c = -sn * m_localScale.y;
    local.d = cs * m_localScale.y;
    local.tx = m_localPosition.x;
    local.ty = m_localPosition.y;

    Vector3 s = m_localScale;
    for (const Object* o = m_parent; o; o = o->m_parent)
        s = {s.x * o->m_localScale.x, s.y * o->m_localScale.y, s.z * o->m_localScale.z};
    m_world.lossyScale = s;

    if (m_parent) {
        // Refreshes the parent first if it is stale, and so on up to the root.
        const WorldValues& up = m_parent->World();
        m_world.matrix = up.matrix * local;
        Vector2 p = up.matrix.Apply(m_localPosition.XY());
        m_world.position = {p.x, p.y, up.position.z + m_localPosition.z * up.lossyScale.z};
        m_world.angle = m_localEuler.z + up.angle;
    } else {
        m_world.matrix = local;
        m_world.position = m_localPosition;
        // Adding zero turns an angle of -0 into +0.
        m_world.angle = m_localEuler.z + 0.0f;
    }
    m_worldStale = false;
    m_inverseStale = true;
}

Affine2D Object::WorldToLocal() const {
    // Must come before the flag is tested, since a refresh marks the inverse stale.
    const Affine2D& m = World().matrix;
    if (m_inverseStale) {
        m_worldToLocal = m.Inverse();
        m_inverseStale = false;
    }
    return m_worldToLocal;
}

void Object::SetPosition(Vector3 world) {
    if (!m_parent) {
        SetLocalPosition(world);
        return;
    }
    Vector2 p = m_parent->WorldToLocal().Apply(world.XY());
    float pz = m_parent->Position().z, sz = m_parent->LossyScale().z;
    // z takes no part in the matrix and is undone by itself: world 5 under a parent at z 1 with z
    // scale 2 gives 2. A flat parent gives 0.
    SetLocalPosition({p.x, p.y, std::fabs(sz) < 1e-12f ? 0.0f : (world.z - pz) / sz});
}

void Object::SetAngle(float worldDegrees) {
    // Angles simply add up the chain, without wrapping: world 90 under a parent at 30 gives local
    // 60.
    SetLocalAngle(worldDegrees - (m_parent ? m_parent->Angle() : 0.0f));
}

Vector3 Object::Up() const {
    Vector2 u = Rotate({0, 1}, Angle());
    return {u.x, u.y, 0};
}

void Object::SetUp(Vector3 dir) {
    // Without a direction in the plane the present angle stays.
    if (dir.XY().SqrLength() < 1e-18f) return;
    // Undoes Up(), which at angle d yields (-sin d, cos d); so (1, 0) gives -90 degrees.
    SetAngle(std::atan2(-dir.x, dir.y) * kRad2Deg);
}

Vector3 Object::TransformPoint(Vector3 local) const {
    Vector2 p = LocalToWorld().Apply(local.XY());
    return {p.x, p.y, Position().z + local.z * LossyScale().z};
}

Vector3 Object::InverseTransformPoint(Vector3 world) const {
    Vector2 p = WorldToLocal().Apply(world.XY());
    float sz = LossyScale().z;
    // Reverses TransformPoint; with a z scale of about zero the local z is lost and reads as 0.
    return {p.x, p.y, std::fabs(sz) < 1e-12f ? 0.0f : (world.z - Position().z) / sz};
}

// --- Components and life -----------------------------------------------------

void Object::AttachComponent(Component* c) {
    m_engine->ComponentAdded(c);
}

void Object::Destroy() {
    m_engine->RequestDestroy(this);
}

void Object::DontDestroyOnLoad() {
    // Only a root survives on its own; a child survives with its root.
    if (m_parent) SetParent(nullptr, true);
    m_survivesLoad = true;
}

// Only the root's flag counts, so an object marked earlier and then put under another parent
// follows its new root.
bool Object::SurvivesLoad() const {
    const Object* root = this;
    while (root->m_parent) root = root->m_parent;
    return root->m_survivesLoad;
}

}  // namespace engine
