#include "engine/core/EngineCommandsFactories.h"
#include "engine/core/TimedEngineFixture.h"

#include <stdexcept>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class EngineCommandsHeadlessTest : public TimedEngineTest {};

}  // namespace

// The primitives and the water build their mesh as they are made, which
// needs the engine's scene; every other kind is made without one.
TEST_F(EngineCommandsHeadlessTest, withoutAWindowOrSceneEveryKindIsMadeOrRefusedWithTheConstructionError) {
  std::vector<std::string> refused;
  for (const auto& factory : defaultObjectFactories()) {
    SCOPED_TRACE(factory.name);
    try {
      const MadeObject made = factory.make();
      EXPECT_TRUE(made.holder);
      EXPECT_TRUE(made.ofItsType);
      EXPECT_TRUE(made.sharedFromThisWorks);
    } catch (const std::runtime_error& error) {
      refused.push_back(factory.name);
      EXPECT_NE(std::string(error.what()).find("shape: the engine has no scene"), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(refused, (std::vector<std::string>{"cube", "cylinder", "plane", "sphere", "cone", "torus", "knot", "water"}));
}
