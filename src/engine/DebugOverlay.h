#pragma once
// The one switch of the debug overlay for the whole program (F3). The event
// system flips it; the physics back end's outlines and the renderer read it
// (Physics2D::DebugDraw). It lives in the engine so the UI widgets need not
// know the physics back end above them.
namespace engine {

class DebugOverlay {
public:
    static bool On() { return s_on; }
    static void Set(bool on) { s_on = on; }

private:
    static inline bool s_on = false;
};

}  // namespace engine
