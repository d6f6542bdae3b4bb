// The tree's lifetimes under a live engine: documents replaced under it,
// scene objects replaced by a reload, engines closed and opened again.
#include "editor/blocks/BlockGlTestFixture.h"
#include "editor/blocks/UIUtils.h"

#include "engine/core/Zorvane3DEngine.h"

#include <OgreTextureManager.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

TEST_F(BlockGlTest, aDocumentReplacedUnderTheTreeDrawsNoBlockUntilItIsLoadedAgain) {
  loadDocument("<Quillmoor3D><Level><Cube name=\"a\" text=\"long enough to be read\"/></Level></Quillmoor3D>");
  show();
  frames(2);
  // The shared pointer keeps the block alive, so its drawn state can still be read after its
  // document is gone.
  const Block::Ptr cube = find("Cube");
  ASSERT_TRUE(cube->wasDrawnThisFrame());
  // Only the document changes here. The old blocks still refer to elements that no longer exist,
  // and drawing has to skip them until loadTree builds new ones.
  ASSERT_TRUE(store->updateSourceFile("<Quillmoor3D><Set name=\"b\"/></Quillmoor3D>"));
  frames(1);
  EXPECT_FALSE(cube->wasDrawnThisFrame());
  EXPECT_FALSE(root->wasDrawnThisFrame());
  loadTree();
  frames(1);
  ASSERT_TRUE(find("Set"));
  EXPECT_TRUE(find("Set")->wasDrawnThisFrame());
}

TEST_F(BlockGlTest, afterAGameReloadTheBlockGivesTheNewSceneObject) {
  loadDocument("<Quillmoor3D><Level name=\"L\"><Cube name=\"box\"/></Level></Quillmoor3D>");
  // The reload reports its end through a callback, so frames are run until that arrives; false
  // means it never did.
  const auto reload = [this] {
    bool loaded = false;
    engine->updateScript(false, [&loaded] { loaded = true; }, false);
    return framesUntil([&loaded] { return loaded; });
  };
  ASSERT_TRUE(reload());
  const Block::Ptr cube = find("Cube");
  ZrvBase3D* first = cube->get3DModel();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, engine->getObjByXmlId(cube->getXmlId()));
  ASSERT_TRUE(reload());
  // Compared with a fresh lookup and not with the first pointer, since a new object may be given
  // the old one's address.
  EXPECT_EQ(cube->get3DModel(), engine->getObjByXmlId(cube->getXmlId()));
  EXPECT_NE(cube->get3DModel(), nullptr);
  EXPECT_EQ(cube->get2DModel(), nullptr);
}

TEST_F(BlockGlTest, twoEnginesInTurnDrawBlocksWithTexturesOfTheirOwn) {
  const char* xml = "<Quillmoor3D><Set name=\"v\"/></Quillmoor3D>";
  loadDocument(xml);
  show();
  frames(2);
  // Taken before the engine closes, so that a higher number afterwards proves the caches were
  // dropped.
  const std::uint64_t generation = UIUtils::getCacheGeneration();
  engine->hostUi = nullptr;
  engine->onClose();
  engine->closeApp();
  engine.reset();
  EXPECT_GT(UIUtils::getCacheGeneration(), generation) << "the caches went with the engine";

  engine = std::make_unique<Host720Engine>();
  engine->initApp();
  ASSERT_NE(engine->getWindow(), nullptr);
  // Emptied so that the check at the end sees only what the second engine logs.
  log.recorder().clear();
  show();
  frames(2) ;
  const Block::Ptr set = find("Set");
  ASSERT_TRUE(set->wasDrawnThisFrame()) << "the same tree, drawn by the second engine";
  const ImVec2 at = set->getScreenPos();
  const Ogre::ColourValue middle = pixel(at.x + set->getSize().x / 2, at.y + set->getSize().y * 0.75f);
  EXPECT_GT(middle.r, middle.g + 0.2f) << "its textures were made again";
  for (const std::string& line : log.recorder().lines()) {
    // Leaving out the first letter matches both "Error" and "error".
    EXPECT_EQ(line.find("rror"), std::string::npos) << line;
  }
}
