// The block edits on the editor's UI root and a live engine under Xvfb: a
// delete by full reload keeps the Workflow's tree drawable while the game
// reloads, and rendering comes back however the reload ends; a delete inside
// a played shader rebuilds it in place.
#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/AllUIGlFixture.h"
#include "editor/chrome/Workflow.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/shaders/ZrvShader.h"
#include "engine/shaders/ZrvShaderManager.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Connects the real BlocksHelper to the live engine, but records the rendering and level callbacks
// in vectors, so a test can check which calls came and in what order while the engine's own reload
// runs.
class BlockEditsGlTest : public AllUIGlTest {
 protected:
  void SetUp() override {
    AllUIGlTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, possibly before `ui`
    // exists, and the next line dereferences it.
    if (HasFatalFailure()) return;
    // What the shell's set-up installs, as far as a delete reaches.
    BlocksHelper& helper = *ui->blocksHelper;
    helper.setSourceFiles(store);
    helper.setScriptParser(engine->getScriptParser());
    helper.setGetSourceXmlCallback([this] { return engine->getSourceXml(); });
    helper.setSetXmlSourceStringCallback([this](const std::string& text) { engine->setXmlSourceString(text); });
    helper.setGetCurLevelCallback([] { return std::string("L2"); });
    helper.setSetLevelCallback([this](const std::string& name) { levelsShown.push_back(name); });
    helper.setStopRenderingCallback([this](bool stop) { rendering.push_back(stop); });
    // Both endings are passed on: `done` for a reload that loads, `dropped` for one that a newer
    // reload replaces. The superseded case below relies on the second.
    helper.setUpdateScriptCallback([this](bool play, std::function<void()> done, std::function<void()> dropped) {
      engine->updateScript(play, std::move(done), false, std::move(dropped));
    });
  }

  void load(const std::string& xml) {
    ASSERT_TRUE(store->updateSourceFile(xml));
    pugi::xml_node top = root();
    ui->workflow->loadXml(top);
    frames(2);
  }
  pugi::xml_node root() { return store->getMainSourceFile()->document_element(); }
  // Searches the store's current document on each call, so it follows edits; without a match it
  // gives a null node, which tests as false.
  pugi::xml_node byName(const char* name) {
    return root().select_node((std::string("//*[@name='") + name + "']").c_str()).node();
  }
  // The test XML carries no ids, so they have to be set on the nodes by the time of this lookup; a
  // node without one asks for block -1.
  Block::Ptr blockOf(const char* name) { return ui->workflow->getBlockById(byName(name).attribute("id").as_int(-1)); }
  void untilRenderingResumes() {
    framesUntil([this] { return !rendering.empty() && !rendering.back(); });
  }

  std::shared_ptr<ZrvSourceFiles> store = ZrvSourceFiles::getInstance();
  // `true` for a stop, `false` for a resume, in call order.
  std::vector<bool> rendering;
  std::vector<std::string> levelsShown;
};

// Deleting L1 leaves the root with one child, L2, whose set `b` shows that the surviving blocks
// are still drawn.
constexpr const char* kTwoLevels =
    R"(<Quillmoor3D><Level name="L1"><Set name="a"/><Set name="c"/></Level><Level name="L2"><Set name="b"/></Level></Quillmoor3D>)";

// The pixel code reads `tint` but not `spare`, so the shader can still build once `spare` is
// deleted.
constexpr const char* kShaderGame = R"(<Quillmoor3D><Level name="L2">
    <Shader name="Glow"><ShaderParam name="tint" type="vec4" value="1,0,0,1"/>
      <ShaderParam name="spare" type="float" value="1"/>
      <PixelShader><ShaderCode code="outColor = tint;"/></PixelShader></Shader>
    <Plane name="shown" texture="Glow"/></Level></Quillmoor3D>)";

}  // namespace

TEST_F(BlockEditsGlTest, aStatementDeletedInsideAPlayedShaderRebuildsThatShaderInPlace) {
  load(kShaderGame);
  bool played = false;
  engine->updateScript(true, [&played] { played = true; }, false);
  ASSERT_TRUE(framesUntil([&played] { return played; })) << "the game did not start";
  ZrvShader* glow = ZrvShaderManager::getInstance()->getShaderByName("Glow");
  ASSERT_NE(glow, nullptr);
  ASSERT_TRUE(glow->isBuilt());
  // Taken after the first build, so a rise of exactly one below means a single rebuild.
  const int generation = glow->getProgramGeneration();

  ui->blocksHelper->onBlockDelete(blockOf("spare"));
  EXPECT_TRUE(rendering.empty()) << "deleted in place, without a reload";
  EXPECT_FALSE(byName("spare"));
  ASSERT_EQ(ZrvShaderManager::getInstance()->getShaderByName("Glow"), glow) << "the same shader, rebuilt";
  EXPECT_EQ(glow->getProgramGeneration(), generation + 1);
  EXPECT_TRUE(glow->isBuilt());
}

TEST_F(BlockEditsGlTest, aLevelDeletedByAFullReloadLeavesTheRestDrawnAndShowsTheLevelAgain) {
  load(kTwoLevels);
  ASSERT_TRUE(blockOf("a")->wasDrawnThisFrame());
  ui->blocksHelper->onBlockDelete(blockOf("L1"));
  // The stop is recorded inside the delete call, before another frame runs.
  EXPECT_EQ(rendering, std::vector<bool>{true});
  frames(1);
  // The reload has not loaded yet; the tree already shows the new source.
  EXPECT_EQ(rendering, std::vector<bool>{true});
  EXPECT_FALSE(byName("L1"));
  ASSERT_TRUE(blockOf("b"));
  EXPECT_TRUE(blockOf("b")->wasDrawnThisFrame());
  EXPECT_EQ(ui->workflow->getRootBlock()->getChilds().size(), 1u);

  untilRenderingResumes();
  EXPECT_EQ(rendering, (std::vector<bool>{true, false}));
  EXPECT_EQ(levelsShown, std::vector<std::string>{"L2"});
  frames(1);
  EXPECT_TRUE(blockOf("b")->wasDrawnThisFrame());
}

TEST_F(BlockEditsGlTest, aReloadSupersededBeforeItLoadsStillResumesRendering) {
  load(kTwoLevels);
  ui->blocksHelper->onBlockDelete(blockOf("L1"));
  // Replaces the delete's reload before a frame has let it load. This call brings no callback of
  // its own, so the `false` awaited next has to come from the first reload's callbacks.
  engine->updateScript(false, nullptr, false);
  untilRenderingResumes();
  EXPECT_EQ(rendering, (std::vector<bool>{true, false}));
  EXPECT_TRUE(levelsShown.empty()) << "the newer reload decides the level";
  EXPECT_TRUE(blockOf("b")->wasDrawnThisFrame());
}
