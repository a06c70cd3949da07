#pragma once

#include "X11TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

// A suite whose windows are managed as on a desktop: openbox runs on the test process's virtual X
// server for the whole suite, so focus, activation and the window manager's own grabs are real.
// One for the whole suite: a new one on the same server can find the old one's marks on the root
// window and be taken as ready before it manages anything.
template <typename Base = ::testing::Test>
class WindowManagerSuite : public Base {
protected:
    static constexpr int generousWaitMs = 15000;

    static void SetUpTestSuite() { s_windowManager = X11Test::WindowManager::start(); }
    static void TearDownTestSuite() { s_windowManager.reset(); }

    void SetUp() override { ASSERT_TRUE(s_windowManager) << "openbox did not start"; }

    static inline std::unique_ptr<X11Test::WindowManager> s_windowManager;
};
