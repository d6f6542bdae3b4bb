#include "testing/AllocatedDisplay.h"
#include "testing/PrivateHome.h"
#include "testing/SettledDisplay.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

namespace {

// A test program started by hand, without scripts/test, must not reach the
// maker's service either: a test that forgets its stand-in server meets a
// closed local port.
void keepServicesOnThisMachine() {
  setenv("ZRV_API_URL", "http://127.0.0.1:9", 0);
  setenv("ZRV_RELAY_URL", "ws://127.0.0.1:9", 0);
}

// Tests render with Mesa's software rasteriser. By default it starts as many
// threads as the machine has cores in every test process; with a test on
// every core those threads only add their own overhead, and two per process
// draw the same frames for less processor time. Multisampling, four samples
// per pixel in the programs' windows, was about half of every frame's cost;
// the tests probe areas, not edges, and run without it. A value already in
// the environment stands.
void renderCheaply() {
  setenv("LP_NUM_THREADS", "2", 0);
  setenv("ZRV_ANTI_ALIASING", "0", 0);
}

}  // namespace

// The test programs run under the same numeric locale as the product's
// programs: numbers are written with "%f" and read with C parsers.
int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  keepServicesOnThisMachine();
  renderCheaply();
  // A server of the suite's pool is settled; a developer's own display,
  // used by a test program started by hand, is left as it is.
  if (Zorvane3D::Testing::useAllocatedDisplay()) Zorvane3D::Testing::settleDisplay();
  const Zorvane3D::Testing::PrivateHome home;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
