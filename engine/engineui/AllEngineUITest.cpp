/*
 * Checks the interface root through the engine that owns it: set-up, replacement, forwarded loader
 * requests, an engine without a root, and destruction. Lookups by name are compared with the
 * engine's own pointers, which shows that a name leads to the current element and not to a
 * replaced one.
 */
#include "engine/engineui/AllEngineUI.h"

#include "engine/core/TimedEngineFixture.h"
#include "engine/engineui/Loader.h"
#include "engine/engineui/VirtualKeyboard.h"
#include "engine/ui2d/ImGuiFrames.h"

#include <OgreRenderTargetListener.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using EngineUiTest = TimedEngineTest;

}  // namespace

TEST_F(EngineUiTest, theHeadlessSetUpMakesTheRootWithItsLoaderAndKeyboardUnderTheirNames) {
  const std::shared_ptr<VirtualKeyboard> keyboard = engine->getVirtualKeyboard();
  ASSERT_NE(keyboard, nullptr);
  ASSERT_NE(engine->getLoader(), nullptr);
  EXPECT_NE(dynamic_cast<AllEngineUI*>(BaseUI::getElementByName("allEngineUI")), nullptr);
  EXPECT_EQ(BaseUI::getElementByName("Loader"), engine->getLoader().get());
  EXPECT_EQ(BaseUI::getElementByName("VirtualKeyboard"), keyboard.get());
  EXPECT_FALSE(keyboard->visible);
  EXPECT_FALSE(engine->getLoader()->isVisible());
}

TEST_F(EngineUiTest, aNewRootReplacesTheOldOneAndTakesTheNames) {
  // Weak pointers, because a shared one held by the test would keep the old elements alive and the
  // expiry checks would fail.
  const std::weak_ptr<Loader> oldLoader = engine->getLoader();
  const std::weak_ptr<VirtualKeyboard> oldKeyboard = engine->getVirtualKeyboard();
  engine->setupEngineUI();
  EXPECT_TRUE(oldLoader.expired());
  EXPECT_TRUE(oldKeyboard.expired());
  EXPECT_EQ(BaseUI::getElementByName("Loader"), engine->getLoader().get());
  EXPECT_EQ(BaseUI::getElementByName("VirtualKeyboard"), engine->getVirtualKeyboard().get());
}

TEST_F(EngineUiTest, theEngineForwardsTheLoaderRequestsToItsRoot) {
  engine->showLoader(true);
  engine->setLoaderProgress(0.25);
  EXPECT_TRUE(engine->getLoader()->isVisible());
  // 0.25 is exact in binary floating point, so the double passed in and the float read back can be
  // compared for equality.
  EXPECT_EQ(engine->getLoader()->getTargetProgress(), 0.25f);
  engine->showLoader(false);
  EXPECT_FALSE(engine->getLoader()->isVisible());
}

TEST_F(EngineUiTest, withoutARootThereIsNoKeyboardNoLoaderAndTheLastLayerDrawsNothing) {
  // The fixture's engine is destroyed first, so that two engines never exist at once; the new one
  // is left without its interface set-up.
  engine.reset();
  engine = std::make_unique<TimedEngine>();
  EXPECT_EQ(engine->getVirtualKeyboard(), nullptr);
  EXPECT_EQ(engine->getLoader(), nullptr);
  // With no root to forward to, these two calls must simply return.
  engine->showLoader(true);
  engine->setLoaderProgress(0.5);

  ImGuiContextScope context;
  const Ogre::RenderTargetViewportEvent event{nullptr};
  engine->drawOverlay(event);  // outside a frame
  ImGui::NewFrame();
  engine->drawOverlay(event);
  // An empty vertex buffer shows that the call inside the frame drew nothing into the foreground
  // layer.
  EXPECT_EQ(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0);
  EXPECT_EQ(GImGui->Windows.Size, 1) << "only ImGui's own fallback window";
  ImGui::EndFrame();
}

// The reload's ticket hides the loader when it is dropped, and the engine
// drops its pending reloads while it is destroyed.
TEST_F(EngineUiTest, aReloadDroppedWhileTheEngineIsDestroyedStillHidesTheLoader) {
  engine->updateScript(false, nullptr, true);
  // This shared pointer keeps the loader alive past the engine's destruction, so its visibility
  // can still be read afterwards.
  const std::shared_ptr<Loader> loader = engine->getLoader();
  ASSERT_TRUE(loader->isVisible());
  engine.reset();
  EXPECT_FALSE(loader->isVisible());
}
