#pragma once

#include "engine/engineui/ZrvImguiUiTracker.h"

#include <gtest/gtest.h>

namespace Zorvane3D::Testing {

// The process's tracker, emptied and disarmed before and after each test.
class TrackerTestBase : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  void reset() {
    tracker.arm();
    tracker.armed = false;
  }

  ZrvImguiUiTracker& tracker = *ZrvImguiUiTracker::instance();
};

}  // namespace Zorvane3D::Testing
