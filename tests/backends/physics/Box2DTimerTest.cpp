// Box2D's profiling clock is ours and silent (see PhysicsWorld.cpp): the
// shared library's own calls must land on the executable's definitions.
#include <box2d/b2_timer.h>
#include <dlfcn.h>

#include <chrono>
#include <thread>

#include "PhysicsTestUtil.h"

namespace {

// The object file that defines the code at an address.
std::string ModuleOf(const void* address) {
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

}  // namespace

TEST_F(PhysicsTest, BoxTwoDProfileClockIsSilencedForTheLibraryItself) {
    // A clock that ran would read at least the sleep.
    b2Timer timer;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(timer.GetMilliseconds(), 0.0f);

    // Box2D's own calls bind to the same definition, so its profile reads zero
    // after steps of real work (a row of pieces pushed into a wall).
    engine::Object* wall = Box("wall", {0, 3}, {10, 0.2f});
    ASSERT_NE(wall, nullptr);
    for (int i = 0; i < 20; ++i) {
        engine::Object* piece = Disc("piece", {-2.0f + 0.21f * static_cast<float>(i), 0}, 0.1f, true);
        Rb(piece)->SetVelocity({0, 8});
    }
    Steps(30);
    const b2World& world = *Native(eng.Find("piece"))->GetWorld();
    const b2Profile& p = world.GetProfile();
    for (float ms : {p.step, p.collide, p.solve, p.solveInit, p.solveVelocity, p.solvePosition, p.broadphase,
                     p.solveTOI})
        EXPECT_EQ(ms, 0.0f);

    // Every caller in the process resolves the clock to one definition, outside the library.
    void* fromProcess = dlsym(RTLD_DEFAULT, "_ZNK7b2Timer15GetMillisecondsEv");
    ASSERT_NE(fromProcess, nullptr);
    EXPECT_EQ(ModuleOf(fromProcess).find("libbox2d"), std::string::npos) << ModuleOf(fromProcess);
}
