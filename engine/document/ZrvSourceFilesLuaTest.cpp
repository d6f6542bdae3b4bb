/*
 * Checks the Lua lookup of elements by id through an engine running headless. The fixture loads
 * one document into the shared store after setting up the engine, and eval runs an expression in
 * that engine's Lua state. The lookup is there only after resetLuaState, so tests that use it
 * reset first. The store outlives each engine, which is why it is cleared both before and after a
 * test.
 */
#include "engine/document/ZrvSourceFiles.h"

#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/binding/LuaBinding.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The engine's own store, reached from Lua after a reset of the engine's
// Lua state.
class ZrvSourceFilesLuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Zorvane3DEngine>("ZrvCompiler");
    engine->setupHeadless();
    store->clear();
    // Loaded ids are root 0, the first Level 1, Cube 2 and the second Level 3.
    ASSERT_TRUE(store->addSourceFile(
        R"(<Quillmoor3D><Level name="a"><Cube guidId="cube" name="box"/></Level><Level/></Quillmoor3D>)"));
  }
  void TearDown() override {
    engine.reset();
    store->clear();
  }

  // Results pass through tostring, so nil and booleans arrive as words; a failed run is told apart
  // by its "error: " prefix.
  std::string eval(const std::string& code) {
    auto result = LuaState::run(engine->getLua(), "return tostring(" + code + ")");
    if (!result) return "error: " + result.error;
    return result.values.front().as<std::string>();
  }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  std::unique_ptr<Zorvane3DEngine> engine;
};

}  // namespace

TEST_F(ZrvSourceFilesLuaTest, onlyResetStatesHaveTheLookup) {
  EXPECT_EQ(eval("type(getXmlNodeById)"), "nil");
  engine->resetLuaState();
  EXPECT_EQ(eval("type(getXmlNodeById)"), "function");
}

TEST_F(ZrvSourceFilesLuaTest, elementsReadButNeverWrite) {
  engine->resetLuaState();
  EXPECT_EQ(eval("getXmlNodeById(2):name()"), "Cube");
  EXPECT_EQ(eval("getXmlNodeById(2):attribute('name')"), "box");
  EXPECT_EQ(eval("getXmlNodeById(2):attribute('absent')"), "nil");
  EXPECT_EQ(eval("getXmlNodeById(2):empty()"), "false");
  // An unknown id gives an empty element rather than nil, so calling methods on it still works.
  EXPECT_EQ(eval("getXmlNodeById(99):empty()"), "true");
  EXPECT_EQ(eval("getXmlNodeById(99):name()"), "");
  EXPECT_EQ(eval("getXmlNodeById(99):attribute('name')"), "nil");
  EXPECT_EQ(eval("(function() local n = getXmlNodeById(2); n.name = 'x' end)()").rfind("error: ", 0), 0u);
  EXPECT_EQ(eval("getXmlNodeById(2.5)").rfind("error: ", 0), 0u);
  EXPECT_STREQ(store->getXmlNodeById(2).attribute("name").value(), "box");
}

TEST_F(ZrvSourceFilesLuaTest, aKeptElementFollowsItsGuidThroughReloads) {
  engine->resetLuaState();
  // Without "local" the variable is a Lua global, so later eval calls can still reach it.
  ASSERT_EQ(eval("(function() level = getXmlNodeById(3); return level:name() end)()"), "Level");
  store->unregisterSubtree(store->getXmlNodeById(3));
  EXPECT_EQ(eval("level:empty()"), "true") << "an element on its way out is no longer reached";
  ASSERT_EQ(eval("(function() kept = getXmlNodeById(2); return kept:name() end)()"), "Cube");
  ASSERT_TRUE(store->updateSourceFile(R"(<Quillmoor3D><Cube guidId="cube" name="moved"/></Quillmoor3D>)"));
  // The Cube's id went from 2 to 1 with the reload; its unchanged GUID is what finds it.
  EXPECT_EQ(eval("kept:attribute('name')"), "moved");
  ASSERT_TRUE(store->updateSourceFile(R"(<Quillmoor3D><Sphere/></Quillmoor3D>)"));
  EXPECT_EQ(eval("kept:empty()"), "true");
  store->clear();
  EXPECT_EQ(eval("kept:name()"), "");
}
