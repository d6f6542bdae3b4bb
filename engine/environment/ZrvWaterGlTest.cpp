#include "engine/environment/ZrvWater.h"

#include "engine/core/SuiteEngineWindow.h"
#include "engine/script/binding/LuaState.h"

#include <OgreEntity.h>
#include <OgreSubEntity.h>
#include <OgreGpuProgramManager.h>
#include <OgreHighLevelGpuProgram.h>
#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreRoot.h>
#include <OgreTechnique.h>

#include <memory>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

class ZrvWaterTest : public SuiteEngineTest {
 protected:
  void TearDown() override {
    for (const auto& water : waters) water->clear();
    waters.clear();
    SuiteEngineTest::TearDown();
  }
  std::shared_ptr<ZrvWater> makeWater() {
    auto water = std::make_shared<ZrvWater>();
    waters.push_back(water);
    water->init();
    return water;
  }
  Ogre::Pass* pass(const ZrvWater& water) { return water.getMaterial()->getTechnique(0)->getPass(0); }

  std::vector<std::shared_ptr<ZrvWater>> waters;
};

TEST_F(ZrvWaterTest, TheProgramsCompileAndTheMaterialIsBuiltInTheScene) {
  auto water = makeWater();
  EXPECT_FALSE(water->getMaterial());
  water->addToScene(nullptr);
  ASSERT_TRUE(water->getMaterial());
  for (const char* name : {ZrvWater::kVertexProgram, ZrvWater::kFragmentProgram, ZrvWater::kReflectionVertexProgram,
                           ZrvWater::kReflectionFragmentProgram}) {
    auto program = Ogre::GpuProgramManager::getSingleton().getByName(name, Ogre::RGN_DEFAULT);
    ASSERT_TRUE(program) << name;
    program->load();
    EXPECT_FALSE(program->hasCompileError()) << name;
  }
  EXPECT_EQ(water->getEntity()->getSubEntity(0)->getMaterialName(), water->getMaterialName());
  engine->getRoot()->renderOneFrame();
}

}  // namespace
