/*
 * Checks the registry that finds panels by name and the listener a panel keeps for an applied game
 * document. Panels and engines are created and destroyed in different orders; a lookup, a fired
 * event or a question about remaining listeners then shows what was left behind. Registry and
 * event manager are shared by the tests, so a panel or listener that outlived its test would
 * disturb the next.
 */
#include "engine/engineui/BaseUI.h"

#include "engine/app/ZrvEvent.h"
#include "engine/app/ZrvEventManager.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/engineui/Loader.h"
#include "engine/engineui/TestPanel.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// What the editor's agent tool does just before it applies a new document.
void replaceGameDocument() {
  ZrvEventManager::getInstance()->fireEvents(ZrvEventEnum::GameXmlApplied,
                                             std::make_shared<ZrvEvent>(ZrvEventEnum::GameXmlApplied), false);
}

// Asks about any listener at all, so a false answer proves that the panel under test removed its
// own.
bool anyoneListensForGameXml() { return ZrvEventManager::getInstance()->hasListeners(ZrvEventEnum::GameXmlApplied); }

using PanelLifetimeTest = TimedEngineTest;

}  // namespace

TEST(PanelRegistry, theFirstPanelOfANameIsFoundAndNamesAreCaseSensitive) {
  TestPanel first("menu");
  TestPanel second("menu");
  EXPECT_EQ(BaseUI::getElementByName("menu"), &first);
  EXPECT_EQ(BaseUI::getElementByName("Menu"), nullptr);
  EXPECT_EQ(BaseUI::getElementByName("nobody"), nullptr);
  EXPECT_EQ(BaseUI::getElementByName("menu"), &first) << "a miss leaves the registry as it was";
}

TEST(PanelRegistry, aDestroyedPanelLeavesTheRegistryAndALaterPanelOfItsNameRegisters) {
  auto first = std::make_unique<TestPanel>("menu");
  auto second = std::make_unique<TestPanel>("menu");
  // The name becomes free and does not pass on to the second panel, though that one is still
  // alive.
  first.reset();
  EXPECT_EQ(BaseUI::getElementByName("menu"), nullptr) << "the second never registered";

  TestPanel later("menu");
  EXPECT_EQ(BaseUI::getElementByName("menu"), &later);
  second.reset();
  EXPECT_EQ(BaseUI::getElementByName("menu"), &later) << "a panel takes back only its own entry";
}

TEST_F(PanelLifetimeTest, aSecondEngineFindsItsOwnLoaderNotTheFirstOnes) {
  EXPECT_EQ(BaseUI::getElementByName("Loader"), engine->getLoader().get());
  // The entry has to go with its engine. The first panel of a name keeps it, so a stale one would
  // keep the next engine's loader out of the registry.
  engine.reset();
  EXPECT_EQ(BaseUI::getElementByName("Loader"), nullptr);

  engine = std::make_unique<TimedEngine>();
  engine->setupHeadless();
  ASSERT_NE(engine->getLoader(), nullptr);
  EXPECT_EQ(BaseUI::getElementByName("Loader"), engine->getLoader().get());
}

// The bus belongs to the process: a panel that outlives its engine still
// hears the event and still removes its listener when it goes.
TEST_F(PanelLifetimeTest, aPanelDestroyedAfterItsEngineLeavesNothingBehind) {
  engine->mobile = true;
  int loaded = 0;
  auto panel = std::make_unique<TestPanel>("codeEditor");
  EXPECT_TRUE(panel->isMobileMode());
  panel->syncMcpGameXmlLoadedListener(true, [&] { ++loaded; });

  engine.reset();
  EXPECT_FALSE(panel->isMobileMode()) << "no engine is asked once it is gone";
  replaceGameDocument();
  EXPECT_EQ(loaded, 1);

  panel.reset();
  EXPECT_FALSE(anyoneListensForGameXml());
  EXPECT_EQ(BaseUI::getElementByName("codeEditor"), nullptr);
  replaceGameDocument();
  EXPECT_EQ(loaded, 1);
}

TEST(PanelGameXmlListener, keptOnEveryFrameItIsOneListenerWithTheFirstCallback) {
  TestPanel panel("templates");
  int first = 0;
  int later = 0;
  panel.syncMcpGameXmlLoadedListener(true, [&] { ++first; });
  // With the call above this makes 100 requests to listen, as from a panel that asks in every
  // frame. One event must still count 1, not 100.
  for (int frame = 1; frame < 100; ++frame) panel.syncMcpGameXmlLoadedListener(true, [&] { ++later; });
  replaceGameDocument();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(later, 0);

  // A callback handed over while turning the listener off is ignored, so `later` stays 0.
  panel.syncMcpGameXmlLoadedListener(false, [&] { ++later; });
  EXPECT_FALSE(anyoneListensForGameXml());
  // Turning off twice finds nothing left to remove, and a null callback is accepted.
  panel.syncMcpGameXmlLoadedListener(false, nullptr);
  replaceGameDocument();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(later, 0);

  panel.syncMcpGameXmlLoadedListener(true, [&] { ++later; });
  replaceGameDocument();
  EXPECT_EQ(later, 1) << "listening again takes the new callback";
  panel.syncMcpGameXmlLoadedListener(false, nullptr);
}

TEST(PanelGameXmlListener, aPanelDestroyedWhileListeningIsNeverCalled) {
  int loaded = 0;
  auto panel = std::make_unique<TestPanel>("recovery");
  panel->syncMcpGameXmlLoadedListener(true, [&] { ++loaded; });
  panel.reset();
  EXPECT_FALSE(anyoneListensForGameXml());
  replaceGameDocument();
  EXPECT_EQ(loaded, 0);
}

TEST(PanelGameXmlListener, aPanelMayCloseAndDestroyItselfFromItsCallback) {
  int loaded = 0;
  auto panel = std::make_unique<TestPanel>("codeEditor");
  panel->syncMcpGameXmlLoadedListener(true, [&] {
    ++loaded;
    // Destroys the listening panel while the event is still being delivered to it. It is the last
    // statement of the callback, so nothing runs there after the panel is gone.
    panel.reset();
  });
  replaceGameDocument();
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(panel, nullptr);
  EXPECT_FALSE(anyoneListensForGameXml());
  replaceGameDocument();
  EXPECT_EQ(loaded, 1);
}
