#pragma once
#include <gtest/gtest.h>

#include "engine/Engine.h"

// A fresh engine per test, stepped with the headless frame time.
class EngineTest : public ::testing::Test {
protected:
    engine::Engine eng;
    static constexpr double kFrame = 1.0 / 60.0;
    void Frames(int n, double dt = kFrame) { eng.RunFrames(n, dt); }
};
