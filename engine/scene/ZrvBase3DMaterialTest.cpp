#include "engine/scene/LookTestFixture.h"

#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// Headless programs have no texture manager: an object's clone still goes
// with the object.
TEST_F(LookTest, aHeadlessEngineReleasesAnObjectsClone) {
  auto object = withEntity();
  object->setBothSides(1);
  const std::string clone = object->getClonedMaterialName();
  ASSERT_FALSE(clone.empty());
  object->clear();
  EXPECT_FALSE(materialExists(clone));
}
