#include "engine/document/ZrvSourceFiles.h"

#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"
#include "utils/storage/XmlUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

constexpr const char* kHeldGame = R"(<Quillmoor3D><Level name="a"><Cube name="box" x="1"/></Level></Quillmoor3D>)";

// A store with history on and seeded, a field holding its typing over the
// cube's x, and another party's whole new documents made from the live one.
class ZrvSourceFilesHeldEditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store->setClock([this] { return now; });
    ASSERT_TRUE(store->addSourceFile(kHeldGame));
    store->setOnSnapshotApplied([this](const std::string& text) { store->updateSourceFile(text); });
    store->setHistoryEnabled(true);
    store->resetHistory();
  }
  pugi::xml_node cube() { return store->getMainSourceFile()->first_child().child("Level").child("Cube"); }
  pugi::xml_node level() { return store->getMainSourceFile()->first_child().child("Level"); }
  // A frame of the field being typed in: one key, the edit held.
  void type(const char* text) {
    store->holdPendingEdit();
    pugi::xml_node node = cube();
    store->setAttribute(node, "x", text);
    store->holdPendingEdit();
    now += 1.0;
    store->onFrameTick();
  }
  // What the editor does with another party's document: the live text with
  // ids changed by `edit`, its GUIDs carried over, loaded as one step.
  void loadEdited(const std::function<void(pugi::xml_node)>& edit) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(store->getMainSourceFileString(true, false).c_str()));
    edit(document.first_child());
    std::vector<XmlMerge::UserOp> held;
    const std::string step = store->setAsideHeldEdit(store->carryCurrentGuidsInto(XmlUtils::getXmlString(document)), held);
    ASSERT_TRUE(store->updateSourceFile(step));
    store->commitFullLoad();
    lost = store->layHeldEditOver(held);
  }
  // The field committed (Enter), its edit a step at the next tick.
  void commit() {
    store->releaseHeldEdit();
    store->onFrameTick();
  }

  TempDir home;
  ScopedEnv dataHome{"XDG_DATA_HOME", home.path().string()};
  HeadlessOgre ogre;
  double now = 100.0;
  // Why the last load could not keep the typing, else empty.
  std::string lost;
  std::shared_ptr<ZrvSourceFiles> store = std::make_shared<ZrvSourceFiles>();
};

}  // namespace

TEST_F(ZrvSourceFilesHeldEditTest, anotherPartysEditIsItsOwnStepAndTheTypingGoesOnOverItAsOneStep) {
  const struct {
    const char* what;
    const char* theirX;  // the x their edit writes, or none
    const char* xUnderTheTyping;
  } cases[] = {{"elsewhere", nullptr, "1"}, {"the same attribute", "7", "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    store = std::make_shared<ZrvSourceFiles>();
    SetUp();
    type("4");
    const std::string guid = cube().attribute("guidId").value();
    loadEdited([&](pugi::xml_node root) {
      pugi::xml_node box = root.child("Level").child("Cube");
      box.attribute("y") ? box.attribute("y").set_value("9") : box.append_attribute("y").set_value("9");
      if (c.theirX) box.attribute("x").set_value(c.theirX);
      // Before the box: its id changes with the load.
      root.child("Level").prepend_child("Light").append_attribute("name").set_value("sun");
    });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_STREQ(cube().attribute("x").value(), "4") << "the typing is gone";
    EXPECT_EQ(cube().attribute("guidId").value(), guid) << "the cube is another element now";
    EXPECT_TRUE(store->isEditHeld()) << "the field's edit is no longer held";
    EXPECT_EQ(lost, "");
    type("45");
    loadEdited([](pugi::xml_node root) { root.child("Level").child("Cube").append_attribute("z").set_value("3"); });
    ASSERT_FALSE(HasFatalFailure());
    type("456");
    commit();
    EXPECT_FALSE(store->isPendingEdit());
    EXPECT_STREQ(cube().attribute("x").value(), "456");
    EXPECT_STREQ(cube().attribute("y").value(), "9");
    EXPECT_STREQ(cube().attribute("z").value(), "3");
    EXPECT_STREQ(level().child("Light").attribute("name").value(), "sun");
    ASSERT_EQ(store->getHistory().getCursor(), 3u) << "their two edits and the typing, one step each";

    ASSERT_TRUE(store->undo());
    EXPECT_STREQ(cube().attribute("x").value(), c.xUnderTheTyping) << "one undo takes the whole typing back";
    EXPECT_STREQ(cube().attribute("z").value(), "3");
    ASSERT_TRUE(store->undo());
    EXPECT_FALSE(cube().attribute("z")) << "their last edit is the step before";
    EXPECT_STREQ(cube().attribute("y").value(), "9");
    ASSERT_TRUE(store->undo());
    EXPECT_STREQ(cube().attribute("x").value(), "1");
    EXPECT_FALSE(cube().attribute("y"));
    EXPECT_FALSE(level().child("Light"));
  }
}

TEST_F(ZrvSourceFilesHeldEditTest, withoutAHeldEditTheNewTextIsTakenAsItIs) {
  const std::string text = R"(<Quillmoor3D><Level name="a"><Cube name="box" x="2"/></Level></Quillmoor3D>)";
  std::vector<XmlMerge::UserOp> held{XmlMerge::UserOp{}};
  EXPECT_EQ(store->setAsideHeldEdit(text, held), text);
  EXPECT_TRUE(held.empty());
  // Typed, then left: the hold lapses after the next tick.
  type("4");
  store->onFrameTick();
  EXPECT_FALSE(store->isEditHeld());
  EXPECT_EQ(store->setAsideHeldEdit(text, held), text);
  EXPECT_TRUE(held.empty());
}

TEST_F(ZrvSourceFilesHeldEditTest, typingWhoseElementTheirEditRemovesIsReportedNotKept) {
  type("4");
  loadEdited([](pugi::xml_node root) {
    pugi::xml_node level = root.child("Level");
    level.remove_child(level.child("Cube"));
  });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(cube());
  EXPECT_NE(lost, "");
  // Their removal is the step; nothing of the typing stays in it.
  commit();
  ASSERT_TRUE(store->undo());
  EXPECT_STREQ(cube().attribute("x").value(), "1");
}
