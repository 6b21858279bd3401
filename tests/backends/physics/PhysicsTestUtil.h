/*
 * Builds small scenes for the physics tests and keeps a record of what their objects are told. A
 * test makes pieces with Disc and Box in the fixture's engine, attaches a recorder with Record,
 * lets frames pass with Steps and then reads the recorder's log. Entries stand in the order the
 * callbacks came, so a test can compare a whole step's events at once. Recorders and pieces belong
 * to their engine: a pointer to one must not be used after its object is destroyed.
 */
#pragma once
// A fresh engine with a gravity-free world (the table is seen from above),
// stepped one physics step per frame.
#include <box2d/box2d.h>

#include <functional>
#include <string>
#include <vector>

#include "backends/physics/Physics2D.h"
#include "engine/EngineTestUtil.h"

// Logs every physics event its object receives as "enter:other", "stay:other",
// "exit:other" or "hit:other"; hooks let a test act from inside a callback.
struct PhysicsRecorder : engine::Component {
    std::vector<std::string> log;
    std::vector<engine::Collision2D> hits;
    std::function<void(engine::Collider2D&)> onEnter;
    void OnTriggerEnter2D(engine::Collider2D& o) override {
        log.push_back("enter:" + o.GetObject().name);
        // Called after the entry is logged, so the enter stands ahead of whatever the hook brings
        // about.
        if (onEnter) onEnter(o);
    }
    void OnTriggerStay2D(engine::Collider2D& o) override { log.push_back("stay:" + o.GetObject().name); }
    void OnTriggerExit2D(engine::Collider2D& o) override { log.push_back("exit:" + o.GetObject().name); }
    void OnCollisionEnter2D(const engine::Collision2D& c) override {
        log.push_back("hit:" + c.gameObject->name);
        hits.push_back(c);
    }
    // Counts whole entries: "enter:a" does not match "enter:ab".
    int Count(const std::string& entry) const {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
};

class PhysicsTest : public EngineTest {
protected:
    static constexpr double kStep = 0.02;

    void SetUp() override { engine::Physics2D::SetGravity({0, 0}); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) eng.Frame(kStep);
    }

    engine::Object* Disc(const std::string& name, engine::Vector2 at, float radius, bool body,
                         engine::Object* parent = nullptr) {
        engine::Object* o = eng.CreateObject(name, parent);
        o->SetPosition(at);
        // Without a body the collider is static and stays where it is put.
        if (body) o->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0);
        o->AddComponent<engine::CircleCollider2D>()->SetRadius(radius);
        return o;
    }
    engine::Object* Box(const std::string& name, engine::Vector2 at, engine::Vector2 size,
                        bool body = false) {
        engine::Object* o = eng.CreateObject(name);
        o->SetPosition(at);
        if (body) o->AddComponent<engine::Rigidbody2D>()->SetGravityScale(0);
        o->AddComponent<engine::BoxCollider2D>()->SetSize(size);
        return o;
    }
    static engine::Rigidbody2D* Rb(engine::Object* o) { return o->GetComponent<engine::Rigidbody2D>(); }
    static engine::Collider2D* Col(engine::Object* o) { return o->GetComponent<engine::Collider2D>(); }
    // Needs an object with a Rigidbody2D, since what Rb finds is used unchecked.
    static b2Body* Native(engine::Object* o) { return static_cast<b2Body*>(Rb(o)->NativeBody()); }
    static PhysicsRecorder* Record(engine::Object* o) { return o->AddComponent<PhysicsRecorder>(); }
};
