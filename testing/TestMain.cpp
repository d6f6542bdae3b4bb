#include "testing/AllocatedDisplay.h"
#include "testing/PrivateCacheHome.h"

#include <gtest/gtest.h>

#include <clocale>

// The test programs run under the same numeric locale as the product's
// programs: numbers are written with "%f" and read with C parsers.
int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  Zorvane3D::Testing::useAllocatedDisplay();
  const Zorvane3D::Testing::PrivateCacheHome cacheHome;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
