// The engine's side of the runner: made in the core set-up, driven one slice
// per frame by the frame step.
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/CodeRunner.h"
#include "engine/script/ScriptParser.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <OgreFrameListener.h>
#include <OgreResourceGroupManager.h>

#include <fstream>
#include <memory>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kSchema =
    "<Zorvane3D><commands><command name=\"Plain\"/></commands><engineCommands/><globalCommands/></Zorvane3D>";

// Member order matters here: `homeEnv` and `dataEnv` read the path of `home`, and both must be in
// place before Ogre and the engine start. Destruction runs the other way, so the engine goes while
// Ogre and the temporary folders still exist.
class CodeRunnerEngineTest : public ::testing::Test {
 protected:
  CodeRunnerEngineTest() {
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    // It has to be there before the folder is added, since Ogre lists a location's files at that
    // moment.
    std::ofstream(media / "codeSchema.xml", std::ios::binary | std::ios::trunc) << kSchema;
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(media.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
    engine = std::make_unique<Zorvane3DEngine>("ZrvCompiler");
    engine->setupHeadless();
  }
  ~CodeRunnerEngineTest() override { engine.reset(); }

  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  TempDir media;
  std::unique_ptr<Zorvane3DEngine> engine;
};

}  // namespace

TEST_F(CodeRunnerEngineTest, theCoreSetUpMakesTheRunnerAfterTheGenerator) {
  ASSERT_NE(engine->getScriptParser(), nullptr);
  ASSERT_NE(engine->getCodeRunner(), nullptr);
  EXPECT_EQ(engine->getCodeRunner()->getPhase(), 0);
}

TEST_F(CodeRunnerEngineTest, eachFrameRunsOneSliceAndGenerationFramesSkipTheGameWork) {
  CodeRunner& runner = *engine->getCodeRunner();
  // Every budget check finds 40 ms gone: one element per frame.
  FrameTime now{};
  engine->getScriptParser()->setClock([&] { return now += std::chrono::milliseconds(40); });

  int frameEvents = 0;
  const int listener = engine->addEventListener(
      ZrvEventEnum::FrameRenderingQueued, [&](std::shared_ptr<ZrvEvent>) { ++frameEvents; }, ZrvListenerMode::Always);

  pugi::xml_document document;
  document.load_string("<Quillmoor3D><Plain/><Plain/></Quillmoor3D>");
  int completions = 0;
  runner.startFullPipeline(&document, [&] { ++completions; }, nullptr, nullptr, 30);

  Ogre::FrameEvent frame{};
  frame.timeSinceLastFrame = 1.0f / 60;
  std::vector<int> phases;
  // The cap of ten frames turns a generation that never ends into a failed comparison instead of a
  // hanging test.
  while (runner.getPhase() == 1 && phases.size() < 10) {
    EXPECT_TRUE(engine->frameRenderingQueued(frame));
    phases.push_back(runner.getPhase());
  }
  // The phase is noted after each frame: three frames stay in generation, and the fourth hands the
  // program over.
  EXPECT_EQ(phases, (std::vector<int>{1, 1, 1, 2}));
  // The hand-over frame counts as a generation frame too: its phase was still 1 on entry, so the
  // listener heard nothing in all four.
  EXPECT_EQ(frameEvents, 0);

  // Only the generator's clock was replaced, so execution has its normal budget and finishes in
  // this one frame. The same frame does the game work again, which is the single event counted
  // below.
  EXPECT_TRUE(engine->frameRenderingQueued(frame));
  EXPECT_EQ(runner.getPhase(), 0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(frameEvents, 1);
  engine->removeEventListener(ZrvEventEnum::FrameRenderingQueued, listener);
}
