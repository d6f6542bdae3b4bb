#pragma once

#include "editor/blocks/Block.h"
#include "editor/chrome/AllUI.h"
#include "editor/chrome/Workflow.h"
#include "editor/shell/EditorSettings.h"
#include "engine/app/Common.h"
#include "engine/core/HostEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/engineui/AuthenticationFlowManager.h"
#include "utils/account/AuthenticationManager.h"

#include <OgreOverlayManager.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <pugixml.hpp>

#include <memory>

namespace Zorvane3D::Testing {

// A host at 1280 x 720 that draws the editor's UI root after the engine's
// 2D pass (over a white display while `whiteBackdrop` says so), on a touch
// platform while `mobile` says so.
class AllUIHostEngine : public Host720Engine {
 public:
  bool isMobile() const override { return mobile; }
  void preViewportUpdate(const Ogre::RenderTargetViewportEvent& event) override {
    HostEngine::preViewportUpdate(event);
    if (whiteBackdrop) {
      ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImGui::GetIO().DisplaySize, 0xFFFFFFFFu);
    }
    if (ui) ui->draw(event);
  }
  void setRunning(bool value) { running = value; }

  bool mobile = false;
  bool whiteBackdrop = false;
  AllUI* ui = nullptr;
};

// A host of the UI root in a window of the size given.
template <int Width, int Height>
class SizedAllUIHostEngine : public AllUIHostEngine {
 public:
  bool oneTimeConfig() override {
    if (!AllUIHostEngine::oneTimeConfig()) return false;
    setupWindowSize(Width, Height);
    return true;
  }
};

// The editor's UI root on a whole engine, with the editor's settings, the
// block tree's class state and the account reset around each test.
template <class Engine = AllUIHostEngine>
class AllUIGlTestOf : public HostEngineTestOf<Engine> {
 protected:
  using HostEngineTestOf<Engine>::engine;
  using HostEngineTestOf<Engine>::frames;

  void SetUp() override {
    HostEngineTestOf<Engine>::SetUp();
    if (::testing::Test::HasFatalFailure()) return;
    Block::resetClassState();
    EditorSettings::getInstance().dropCache();
    Common::window = engine->getWindow();
    AuthenticationManager::getInstance().init(engine->getHttpClient());
    ui = std::make_unique<AllUI>("allUI");
    engine->ui = ui.get();
    frames(3);
  }
  void TearDown() override {
    if (engine) engine->ui = nullptr;
    // Its panels go before OGRE's root.
    ui.reset();
    Block::resetClassState();
    setRatio(1.0f);
    AuthenticationManager::getInstance().dropSession();
    AuthenticationManager::getInstance().init(nullptr);
    AuthenticationFlowManager::getInstance().notifyLoginCancelled();
    Common::window = nullptr;
    EditorSettings::getInstance().dropCache();
    HostEngineTestOf<Engine>::TearDown();
  }
  // The store's game built in edit mode, as a reload builds it, and the
  // block tree loaded from the document, as the shell does after a reload.
  void buildGameAndTree() {
    bool loaded = false;
    engine->updateScript(false, [&loaded] { loaded = true; }, false);
    ASSERT_TRUE(this->framesUntil([&loaded] { return loaded; })) << "the game was not built";
    pugi::xml_node top = ZrvSourceFiles::getInstance()->getMainSourceFile()->document_element();
    ui->workflow->loadXml(top);
    frames(2);
  }
  static void setRatio(float ratio) {
    if (auto* overlays = Ogre::OverlayManager::getSingletonPtr()) overlays->setPixelRatio(ratio);
  }

  std::unique_ptr<AllUI> ui;
};

using AllUIGlTest = AllUIGlTestOf<>;

}  // namespace Zorvane3D::Testing
