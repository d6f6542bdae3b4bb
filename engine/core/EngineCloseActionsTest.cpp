/*
 * Checks the order, the single run and the adding of actions during a run, then that closing a
 * headless engine triggers them.
 */
#include "engine/core/EngineCloseActions.h"

#include "engine/core/EngineTestFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

TEST(EngineCloseActionsTest, actionsRunOnceInOrderAndOnesAddedMeanwhileWaitForTheNextClose) {
  std::vector<int> ran;
  EngineCloseActions::add([&] { ran.push_back(1); });
  EngineCloseActions::add([&] {
    ran.push_back(2);
    // Added while the first run is under way, so 3 is missing from that run's result and appears
    // in the second.
    EngineCloseActions::add([&] { ran.push_back(3); });
  });
  EngineCloseActions::runAll();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EngineCloseActions::runAll();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  // The list is empty by now, so the size stays at 3.
  EngineCloseActions::runAll();
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(HeadlessEngineTest, theEnginesCloseRunsTheCloseActions) {
  bool ran = false;
  EngineCloseActions::add([&ran] { ran = true; });
  engine->onClose();
  EXPECT_TRUE(ran);
}
