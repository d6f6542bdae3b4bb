// The palette and the right-click menu made without an engine, a script
// parser or the root UI's bars: empty, drawable sizes, no null reached.
#include "editor/blocks/BlocksPalette.h"
#include "editor/blocks/ContextMenu.h"

#include "engine/core/Zorvane3DEngine.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(BlocksPaletteTest, withoutASchemaThePaletteAndTheMenuStayEmpty) {
  // Both constructors below depend on this: ContextMenu reads the engine once, when built, and
  // with null its parser and schema pointers stay null.
  ASSERT_EQ(Zorvane3DEngine::getEngine(), nullptr);
  BlocksPalette palette("blocksPalette");
  palette.init();
  EXPECT_TRUE(palette.getCategories().empty());
  EXPECT_TRUE(palette.getVisibleTemplates().empty());
  palette.setSearchText("cube");
  EXPECT_TRUE(palette.getListedTemplates().empty());
  EXPECT_FLOAT_EQ(palette.getWidth(), 150.0f);
  // The palette starts expanded, so one toggle collapses it and the width drops from 150 to 10.
  palette.toggleCollapsed();
  EXPECT_FLOAT_EQ(palette.getWidth(), 10.0f);

  // The command map is filled in the constructor, so init adds no entries.
  ContextMenu menu("contextMenu");
  menu.init();
  EXPECT_TRUE(menu.getCategoryCommands().empty()) << "no add entries";
  // A null block still opens the menu in mode 1, but with Delete and Duplicate disabled.
  menu.openForBlock(nullptr, ImVec2(5, 6));
  EXPECT_TRUE(menu.getIsOpen());
  EXPECT_EQ(menu.getMode(), 1);
  EXPECT_FALSE(menu.getTargetBlock());
}

TEST(BlocksPaletteTest, theMobilePaletteComesBackOnlyWhenTheWorkflowTabHidItOpen) {
  BlocksPalette palette("blocksPalette");
  struct Case {
    bool expanded;
    bool expectedAfterRestore;
  };
  // Both cases share one palette, so a hide still remembered from the first would reopen it in the
  // second.
  for (const Case& each : {Case{true, true}, Case{false, false}}) {
    palette.setMobileExpanded(each.expanded);
    palette.hideForPropertiesTab();
    EXPECT_FALSE(palette.isMobileExpanded());
    palette.restoreForWorkflowTab();
    EXPECT_EQ(palette.isMobileExpanded(), each.expectedAfterRestore);
    palette.restoreForWorkflowTab();
    EXPECT_EQ(palette.isMobileExpanded(), each.expectedAfterRestore) << "a second restore changes nothing";
  }
}
