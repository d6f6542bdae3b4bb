// The generator on the code schema file the programs ship with.
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/script/GeneratorTestFixture.h"

#include <OgreResourceGroupManager.h>

#include <fstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Runs the parser against the shipped media directory, where the other fixture's tests use a
// schema of their own.
class ShippedSchemaTest : public ::testing::Test {
 protected:
  ShippedSchemaTest() {
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    // The location has to be registered before the parser is built, since its constructor reads
    // the schema.
    groups.addResourceLocation(ZRV_TEST_MEDIA_DIR, "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    engine = std::make_unique<Zorvane3DEngine>("ZrvGeneratorTests");
    parser = std::make_unique<TestScriptParser>(&ogre.root());
    probe = std::make_shared<LuaTextGenerator>();
  }
  // Releases the generator, the parser and the engine in the reverse order of their creation,
  // while Ogre still exists.
  ~ShippedSchemaTest() override {
    probe.reset();
    parser.reset();
    engine.reset();
  }

  // Declared first because both environment settings take paths from it, and so it is also
  // destroyed last.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  std::unique_ptr<Zorvane3DEngine> engine;
  std::unique_ptr<TestScriptParser> parser;
  std::shared_ptr<LuaTextGenerator> probe;
};

}  // namespace

TEST_F(ShippedSchemaTest, everyKeywordIsACommandOfTheSchema) {
  parser->initLuaCommand();
  for (const char* name : {"Cube", "Charictar", "removeAllRays", "If", "Set", "Level", "Comment", "Label3D"}) {
    EXPECT_TRUE(parser->schema->getCommand(name)) << name;
  }
}

TEST_F(ShippedSchemaTest, theEngineStaysAGlobalInPerSecondValues) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(R"(<Quillmoor3D><Cube name="Box"><Set id="s" var="x" value="90%"/></Cube></Quillmoor3D>)"));
  pugi::xml_node set = document.document_element().child("Cube").child("Set");
  // A percentage means an amount per second, so 90% becomes 90 times the frame time. The name
  // engine must not be turned into a lookup in main.globalVars.
  EXPECT_EQ(probe->resolvePropertyReferences("90%", set), "90*engine.deltaTime");
}
