// The block tree without drawing: building from a document, the id map,
// tree changes, selection events, filters, colours and the nesting limit.
#include "editor/blocks/Block.h"
#include "editor/blocks/BlocksHelper.h"

#include "engine/app/ZrvBlockSelectedEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/CodeSchema.h"
#include "engine/document/SchemaValidator.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/ScriptParser.h"
#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The document several tests share. The top element and Level have no id, Cube 7 and If 8 are
// siblings, and Set 9 sits one level deeper, so it offers a block without id, a move between
// siblings and a grandparent for the cycle check.
constexpr const char* kTree =
    R"(<Quillmoor3D><Level name="One"><Cube id="7" name="box"/><If id="8"><Set id="9" name="v"/></If></Level></Quillmoor3D>)";

// Runs each test on a headless engine with one block tree. Block keeps its selection, id map,
// search text and dragged block in static members, so the class state is reset both before and
// after a test; otherwise one test's selection or filter would show in the next.
class BlockTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<Zorvane3DEngine>("ZrvCompiler");
    // The schema is read from the media folder, so the tests of colours, icons and nesting depend
    // on that file's content, not on a made-up one.
    engine->setupHeadless(CodeSchema::fromFile(ZRV_MEDIA_DIR "/codeSchema.xml"));
    Block::resetClassState();
    // Records the id of each selection event in order of arrival, so a test can tell a repeated
    // event from a single one. The callback captures the fixture and must be removed before the
    // fixture goes.
    listener = engine->addEventListener(
        ZrvEventEnum::BlockSelected,
        [this](std::shared_ptr<ZrvEvent> event) {
          selected.push_back(std::static_pointer_cast<ZrvBlockSelectedEvent>(event)->getXmlId());
        },
        ZrvListenerMode::Always);
  }
  // The listener leaves first, so nothing done while taking the tree down can still write to
  // `selected`. Letting `root` go is not enough to free the blocks, since the static selection can
  // hold one too; hence the class reset, done while the engine still exists.
  void TearDown() override {
    engine->removeEventListener(ZrvEventEnum::BlockSelected, listener);
    root.reset();
    Block::resetClassState();
    engine.reset();
  }
  // Parsing replaces the content of `document`, so node handles taken before a second call are no
  // longer valid and must be fetched again. The main block is made only once and then reused, as a
  // reload does it. The parse is checked with EXPECT because ASSERT cannot be used in a function
  // that returns a value.
  Block::Ptr load(const std::string& xml) {
    EXPECT_TRUE(document.load_string(xml.c_str()));
    pugi::xml_node top = document.document_element();
    if (!root) {
      root = std::make_shared<Block>("mainBlock", ImVec4(1, 1, 1, 1), top, nullptr, false);
      root->init();
    }
    root->loadXml(top);
    return root;
  }
  static std::vector<std::string> names(const Block::Ptr& block) {
    std::vector<std::string> out;
    for (const auto& child : block->getChilds()) out.push_back(child->getName());
    return out;
  }
  // Joins the tag and the `n` attribute, so that <Cube n="a"/> reads "Cubea" and the order of
  // equal tags can be checked. Without the attribute only the tag remains.
  static std::vector<std::string> elementNames(pugi::xml_node node) {
    std::vector<std::string> out;
    for (pugi::xml_node child : node.children()) out.push_back(std::string(child.name()) + child.attribute("n").value());
    return out;
  }

  // Declared first because the two environment values below are built from its path, and members
  // are destroyed in reverse order, so the directory outlasts them.
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  HeadlessOgre ogre;
  std::unique_ptr<Zorvane3DEngine> engine;
  // Owns the elements that the blocks refer to through their nodes. It stands before `root` so
  // that it is destroyed after it.
  pugi::xml_document document;
  Block::Ptr root;
  int listener = -1;
  std::vector<int> selected;
};

}  // namespace

TEST_F(BlockTreeTest, everyElementGetsOneBlockFoundByItsId) {
  load(kTree);
  EXPECT_TRUE(root->isMain());
  EXPECT_EQ(Block::mainBlock, root);
  ASSERT_EQ(names(root), std::vector<std::string>{"Level"});
  const Block::Ptr level = root->getChilds()[0];
  EXPECT_EQ(names(level), (std::vector<std::string>{"Cube", "If"}));
  EXPECT_EQ(names(level->getChilds()[1]), std::vector<std::string>{"Set"});
  EXPECT_EQ(Block::getBlockById(7), level->getChilds()[0]);
  EXPECT_EQ(Block::getBlockById(8), level->getChilds()[1]);
  EXPECT_EQ(Block::getBlockById(9)->getParent(), level->getChilds()[1]);
  // -1 is also what getXmlId() gives for a block without id, so looking up such a block's id finds
  // nothing instead of some other block without one.
  EXPECT_EQ(Block::getBlockById(-1), nullptr);
  EXPECT_EQ(Block::getBlockById(12345), nullptr);
  EXPECT_EQ(level->getXmlId(), -1) << "no id";
}

TEST_F(BlockTreeTest, aBlockBuiltForAnIdTakesItsPlaceInTheMapOnceInitialised) {
  load(kTree);
  pugi::xml_node cube = document.document_element().child("Level").child("Cube");
  // Uses the element of a Cube that is still in the tree. Construction alone takes the old entry
  // for 7 out of the map, and only init() enters the new block, so between the two steps the id
  // leads nowhere.
  auto again = std::make_shared<Block>("Cube", ImVec4(1, 1, 1, 1), cube, root, false);
  EXPECT_EQ(Block::getBlockById(7), nullptr) << "removed at once";
  again->init();
  EXPECT_EQ(Block::getBlockById(7), again);
}

TEST_F(BlockTreeTest, addChildBlockTakesIndicesUpToTheChildCountAndRefusesCycles) {
  load(kTree);
  const Block::Ptr level = root->getChilds()[0];
  const Block::Ptr ifBlock = Block::getBlockById(8);
  const Block::Ptr set = Block::getBlockById(9);
  const Block::Ptr cube = Block::getBlockById(7);
  EXPECT_FALSE(set->addChildBlock(cube, 2, true)) << "one past the count";
  EXPECT_FALSE(set->addChildBlock(cube, -1, true)) << "negative";
  // Index 0 is valid for the childless Set, so only the cycle check can refuse this: Level holds
  // If, which holds Set, and putting Level below Set would close a ring.
  EXPECT_FALSE(set->addChildBlock(level, 0, true)) << "its grandparent";
  EXPECT_FALSE(set->addChildBlock(nullptr, 0, true));
  EXPECT_EQ(names(level), (std::vector<std::string>{"Cube", "If"})) << "nothing changed";
  // If has one child, so index 1 equals its count. The caller does not detach the Cube from Level
  // first; the call itself takes it out of the old parent, in the block list as well as in the
  // XML.
  EXPECT_TRUE(ifBlock->addChildBlock(cube, 1, false)) << "at the count: appended";
  EXPECT_EQ(names(ifBlock), (std::vector<std::string>{"Set", "Cube"}));
  EXPECT_EQ(names(level), std::vector<std::string>{"If"});
  EXPECT_EQ(cube->getParent(), ifBlock);
  EXPECT_EQ(std::string(cube->getXmlNode().parent().name()), "If") << "the element moved with it";
  EXPECT_EQ(std::string(ifBlock->getXmlNode().last_child().name()), "Cube");
}

TEST_F(BlockTreeTest, movingTheFirstOfThreeChildrenToIndexThreeMakesItLast) {
  load(R"(<Quillmoor3D><Level><Cube n="a" id="1"/><Cube n="b" id="2"/><Cube n="c" id="3"/></Level></Quillmoor3D>)");
  const Block::Ptr level = root->getChilds()[0];
  // The index counts the children as they stand before the move. With a, b, c and index 3, taking
  // out a leaves two, so the target has to become 2 to give b, c, a; checking 3 against the
  // shortened list would refuse a valid move.
  ASSERT_TRUE(level->addChildBlock(Block::getBlockById(1), 3, false));
  std::vector<int> ids;
  for (const auto& child : level->getChilds()) ids.push_back(child->getXmlId());
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(elementNames(level->getXmlNode()), (std::vector<std::string>{"Cubeb", "Cubec", "Cubea"}));
}

TEST_F(BlockTreeTest, insertNodeAtIndexPlacesTheElementAndAppendsPastTheEnd) {
  load(R"(<Quillmoor3D><Level><Cube n="a"/><Cube n="b"/></Level><Cube n="x"/><Cube n="y"/><Cube n="z"/></Quillmoor3D>)");
  const Block::Ptr level = root->getChilds()[0];
  pugi::xml_node top = document.document_element();
  pugi::xml_node x = top.find_child_by_attribute("n", "x");
  pugi::xml_node y = top.find_child_by_attribute("n", "y");
  pugi::xml_node z = top.find_child_by_attribute("n", "z");
  // Level starts as a, b. Inserting x at 0 gives x, a, b; y at 2 gives x, a, y, b; index 40 lies
  // beyond the four children, so z goes last. Unlike addChildBlock, a too large index is not
  // refused here.
  level->insertNodeAtIndex(x, 0);
  level->insertNodeAtIndex(y, 2);
  level->insertNodeAtIndex(z, 40);
  EXPECT_EQ(elementNames(level->getXmlNode()), (std::vector<std::string>{"Cubex", "Cubea", "Cubey", "Cubeb", "Cubez"}));
}

TEST_F(BlockTreeTest, selectingABlockWithAnIdFiresOneEventCarryingIt) {
  load(R"(<Quillmoor3D><Level><If id="8"/><Cube name="no id"/></Level></Quillmoor3D>)");
  const Block::Ptr ifBlock = Block::getBlockById(8);
  ifBlock->selectBlock();
  EXPECT_EQ(selected, std::vector<int>{8});
  EXPECT_EQ(Block::selectedBlock, ifBlock);
  ifBlock->selectBlock();
  EXPECT_EQ(selected.size(), 1u) << "already selected";
  // The selection and its event are separate things. From here on `selectedBlock` moves twice
  // while the last id a listener heard is still 8, so code that needs the current selection must
  // read the member.
  root->selectBlock();
  EXPECT_EQ(Block::selectedBlock, root);
  root->getChilds()[0]->getChilds()[1]->selectBlock();
  EXPECT_EQ(Block::selectedBlock, root->getChilds()[0]->getChilds()[1]);
  EXPECT_EQ(selected.size(), 1u) << "the main block and a block without id announce nothing";
}

TEST_F(BlockTreeTest, aClickOnTheSelectedBlockAnnouncesItAgain) {
  load(R"(<Quillmoor3D><Level><If id="8"/><Cube name="no id"/></Level></Quillmoor3D>)");
  const Block::Ptr ifBlock = Block::getBlockById(8);
  ifBlock->clickSelect();
  // Two calls of selectBlock() on the same block give one event; two clicks give two, so a
  // listener can react again to a block that is already selected.
  ifBlock->clickSelect();
  EXPECT_EQ(selected, (std::vector<int>{8, 8}));
  EXPECT_EQ(Block::selectedBlock, ifBlock);
  root->getChilds()[0]->getChilds()[1]->clickSelect();
  EXPECT_EQ(Block::selectedBlock, root->getChilds()[0]->getChilds()[1]);
  EXPECT_EQ(selected.size(), 2u) << "a block without id announces nothing";
}

TEST_F(BlockTreeTest, searchIgnoresCaseInNamesAttributeNamesAndValues) {
  load(R"(<Quillmoor3D><Level><Cube id="1"/><Set id="2" value="MyCUBEValue"/><Set id="3" value="x"/></Level></Quillmoor3D>)");
  // Block 1 matches by its element name and block 2 by a value. Level contains "cube" in nothing
  // of its own and matches only through its descendants.
  Block::searchFilter = "cube";
  EXPECT_TRUE(Block::getBlockById(1)->matchesSearchFilter());
  EXPECT_TRUE(Block::getBlockById(2)->matchesSearchFilter());
  EXPECT_FALSE(Block::getBlockById(3)->matchesSearchFilter());
  EXPECT_TRUE(root->getChilds()[0]->matchesSearchFilterRecursive());
  Block::searchFilter = "VALUE";
  EXPECT_TRUE(Block::getBlockById(3)->matchesSearchFilter()) << "an attribute's name";
  // An empty text is found in every string, so a plain substring test would match every block; the
  // empty filter needs its own answer.
  Block::searchFilter.clear();
  EXPECT_FALSE(Block::getBlockById(1)->matchesSearchFilter()) << "no search matches nothing";
}

// A mark counts only when it matches exactly, including case and spaces. The two valid marks come
// first on purpose of the check that follows them: `hasAiChanges` has to fall back to false when a
// document without a valid mark is loaded over a marked one.
TEST_F(BlockTreeTest, onlyExactAiChangeMarksCount) {
  const struct {
    const char* mark;
    int border;
  } cases[] = {{"added", 2}, {"updated", 3}, {"Added", 0}, {"added ", 0}, {"", 0}, {"removed", 0}};
  for (const auto& c : cases) {
    load(std::string(R"(<Quillmoor3D><Level><Cube id="1" _aiChange=")") + c.mark + R"("/></Level></Quillmoor3D>)");
    const Block::Ptr cube = Block::getBlockById(1);
    EXPECT_EQ(cube->aiChangeBorderType(), c.border) << c.mark;
    EXPECT_EQ(cube->matchesChangeFilter(), c.border != 0) << c.mark;
    EXPECT_EQ(root->getChilds()[0]->matchesChangeFilterRecursive(), c.border != 0) << c.mark;
    EXPECT_EQ(Block::hasAiChanges, c.border != 0) << c.mark;
  }
}

TEST_F(BlockTreeTest, expandAncestorsOpensEveryAncestorButNotTheBlock) {
  load(R"(<Quillmoor3D><Level isCollapse="true"><If isCollapse="true"><Set id="9" isCollapse="true"/></If></Level></Quillmoor3D>)");
  const Block::Ptr set = Block::getBlockById(9);
  // Shows that the attribute was read at load. Without this the checks for an open parent below
  // would also pass if the blocks had never been collapsed.
  ASSERT_TRUE(set->getParent()->isCollapsed());
  set->expandAncestors();
  EXPECT_FALSE(set->getParent()->isCollapsed());
  EXPECT_FALSE(set->getParent()->getParent()->isCollapsed());
  EXPECT_TRUE(set->isCollapsed());
  // Opening the ancestors changes the blocks' own state and leaves the element's attribute at
  // "true", so merely revealing a block does not alter the document.
  EXPECT_EQ(std::string(document.document_element().child("Level").attribute("isCollapse").value()), "true")
      << "only the flag";
}

TEST_F(BlockTreeTest, blockColoursFollowNameRulesThenTheCategory) {
  // 217, 83, 79 out of 255. For gets this colour while Loop gets yellow from a name rule, and a
  // name the schema does not know gets the grey fallback.
  const ImVec4 actions(0xD9 / 255.0f, 0x53 / 255.0f, 0x4F / 255.0f, 1.0f);
  const struct {
    const char* name;
    ImVec4 color;
  } cases[] = {
      {"Set", ImVec4(1, 0, 0, 1)},           {"Var", ImVec4(1, 0, 0, 1)},     {"Increment", ImVec4(1, 0, 0, 1)},
      {"Loop", ImVec4(1, 1, 0, 1)},          {"ElseIf", ImVec4(0, 1, 0, 1)},  {"IfKey", ImVec4(0, 1, 0, 1)},
      {"Comment", ImVec4(0, 0.6f, 0, 1)},    {"For", actions},                {"NoSuchCommand", ImVec4(0.7f, 0.7f, 0.6f, 1)},
  };
  for (const auto& c : cases) {
    const ImVec4 color = Block::getBlockColor(c.name);
    EXPECT_FLOAT_EQ(color.x, c.color.x) << c.name;
    EXPECT_FLOAT_EQ(color.y, c.color.y) << c.name;
    EXPECT_FLOAT_EQ(color.z, c.color.z) << c.name;
    EXPECT_FLOAT_EQ(color.w, c.color.w) << c.name;
  }
}

TEST_F(BlockTreeTest, aVertexListWithItsVerticesIsThreeActionsBlocksTheSchemaAccepts) {
  load(R"(<Quillmoor3D><Level name="L"><Cube name="c"><VertexList><Vertex num="0" pos="1" x="0.000000" y="1.000000" z="0.000000"/><Vertex num="1" pos="2" x="1.000000" y="0.000000" z="0.000000"/></VertexList></Cube></Level></Quillmoor3D>)");
  const Block::Ptr list = root->getChilds()[0]->getChilds()[0]->getChilds()[0];
  ASSERT_EQ(list->getName(), "VertexList");
  ASSERT_EQ(names(list), (std::vector<std::string>{"Vertex", "Vertex"}));
  const ImVec4 actions = Block::getBlockColor("VertexList");
  EXPECT_FLOAT_EQ(actions.x, 0xD9 / 255.0f);
  EXPECT_FLOAT_EQ(Block::getBlockColor("Vertex").x, actions.x);
  EXPECT_FLOAT_EQ(Block::getBlockColor("Vertex").y, actions.y);
  CodeSchema& schema = *engine->getScriptParser()->getCodeSchema();
  // Only messages that mention Vertex, which includes VertexList, fail the test; other messages
  // about this small document do not matter. The last check shows why the list is needed: a Vertex
  // directly in a Cube is not allowed.
  for (const std::string& message : SchemaValidator::validate(document.document_element(), schema, 100)) {
    EXPECT_EQ(message.find("Vertex"), std::string::npos) << message;
  }
  EXPECT_FALSE(SchemaValidator::isNestingAllowed(schema, "Cube", "Vertex"));
}

TEST_F(BlockTreeTest, aDocumentDeeperThanTheNestingLimitGetsBlocksToTheLimitAndOneLogLine) {
  std::string xml = "<Quillmoor3D>";
  for (int i = 0; i < 300; ++i) xml += "<Group>";
  for (int i = 0; i < 300; ++i) xml += "</Group>";
  xml += "</Quillmoor3D>";
  // Drops what was logged during setup, so that the count below covers this load alone.
  ogre.log().clear();
  load(xml);
  int depth = 0;
  // Follows the single child downwards without counting the main block. Of the 300 nested groups
  // 256 get a block; the remaining 44 get none, and they share one log line instead of writing one
  // each.
  for (Block::Ptr block = root; !block->getChilds().empty(); block = block->getChilds()[0]) {
    ASSERT_EQ(block->getChilds().size(), 1u);
    ++depth;
  }
  EXPECT_EQ(depth, 256);
  int lines = 0;
  for (const std::string& line : ogre.log().lines()) lines += line.find("maxNestingDepth") != std::string::npos;
  EXPECT_EQ(lines, 1);
  root->clear();
  EXPECT_TRUE(root->getChilds().empty());
}

TEST_F(BlockTreeTest, reloadsLeaveNoBlockBehindAndTheMapNamesTheLiveTree) {
  load(kTree);
  const int baseline = Block::getLiveBlockCount();
  // The static selection keeps this old If alive through the reloads below, after the tree has
  // dropped it.
  Block::getBlockById(8)->selectBlock();
  for (int i = 0; i < 100; ++i) load(kTree);
  Block::getBlockById(9)->selectBlock();
  EXPECT_EQ(Block::getLiveBlockCount(), baseline) << "the old selection went with the new one";
  // The old If was freed only now, long after a new block had taken id 8. A destructor that erased
  // the id without checking whose entry it is would remove the live block from the map.
  ASSERT_NE(Block::getBlockById(8), nullptr) << "the old selection's death left the new entry";
  EXPECT_EQ(Block::getBlockById(8)->getParent()->getParent(), root);
  load(R"(<Quillmoor3D id="3"/>)");
  EXPECT_EQ(Block::getBlockById(3), root) << "the main block under its new element's id";
}

TEST_F(BlockTreeTest, aRemovedSubtreeIsFreedWhenItsLastHolderLetsGo) {
  load(kTree);
  const int before = Block::getLiveBlockCount();
  {
    Block::Ptr ifBlock = Block::getBlockById(8);
    // If is a child of Level, not of the main block, so the removal searches the whole subtree.
    // Afterwards a parent link alone does not prove that a block is still in the tree.
    ASSERT_TRUE(root->removeChildBlock(ifBlock)) << "found below a child";
    EXPECT_EQ(root->getChilds()[0]->getChilds().size(), 1u);
    EXPECT_TRUE(ifBlock->getParent()) << "keeps its parent link";
    EXPECT_FALSE(ifBlock->removeFromParent()) << "no longer among its parent's children";
    Block::blocksById.erase(8);
    Block::blocksById.erase(9);
  }
  // The local handle ended with the braces. If takes its child Set with it, hence two blocks
  // fewer.
  EXPECT_EQ(Block::getLiveBlockCount(), before - 2);
}

TEST_F(BlockTreeTest, theTreeStopsReadingItsElementsOnceTheStoreMayHaveFreedThem) {
  const auto store = ZrvSourceFiles::getInstance();
  ASSERT_TRUE(store->updateSourceFile("<Quillmoor3D/>"));
  load(R"(<Quillmoor3D><Level><Cube id="1" _aiChange="added" name="box"/></Level></Quillmoor3D>)");
  EXPECT_TRUE(Block::isTreeCurrent());
  // The store's update alone marks the tree as outdated. The elements of this tree belong to the
  // fixture's own document and still exist, so the checks below show that the blocks decline to
  // read them, even the mark "added", without touching freed memory.
  ASSERT_TRUE(store->updateSourceFile("<Quillmoor3D/>"));
  EXPECT_FALSE(Block::isTreeCurrent());
  Block::searchFilter = "box";
  EXPECT_FALSE(Block::getBlockById(1)->matchesSearchFilter());
  EXPECT_EQ(Block::getBlockById(1)->aiChangeBorderType(), 0);
  Block::searchFilter = "cube";
  EXPECT_TRUE(Block::getBlockById(1)->matchesSearchFilter()) << "its own name is still known";
  load(R"(<Quillmoor3D/>)");
  EXPECT_TRUE(Block::isTreeCurrent());
}

TEST_F(BlockTreeTest, dropObserversLeaveByTheirIdAndHearDropsInOrder) {
  std::vector<int> heard;
  const int first = Block::dragDropDelegate.add([&](const Block::Ptr&, const Block::Ptr&) { heard.push_back(1); });
  const int second = Block::dragDropDelegate.add([&](const Block::Ptr&, const Block::Ptr&) { heard.push_back(2); });
  EXPECT_NE(first, second);
  Block::dragDropDelegate.notify(nullptr, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 2}));
  EXPECT_TRUE(Block::dragDropDelegate.remove(first));
  EXPECT_FALSE(Block::dragDropDelegate.remove(first));
  Block::dragDropDelegate.notify(nullptr, nullptr);
  EXPECT_EQ(heard, (std::vector<int>{1, 2, 2}));
  // Announcing a drop is not a drag; the answer turns true once `dragBlock` is set.
  EXPECT_FALSE(Block::isDraggingBlock());
  load(kTree);
  Block::dragBlock = Block::getBlockById(7);
  EXPECT_TRUE(Block::isDraggingBlock());
}

TEST_F(BlockTreeTest, shownValuesAreCutAfterFiftyBytesOfWholeCharacters) {
  const std::string fifty(50, 'a');
  EXPECT_EQ(Block::shownAttributeValue(fifty), fifty);
  EXPECT_EQ(Block::shownAttributeValue(fifty + "b"), fifty + "...");
  // 49 letters and a two-byte character make 51 bytes. A cut at 50 would split the character and
  // leave invalid UTF-8, so the cut moves back to 49. The limit applies to the value alone: the
  // three dots come on top.
  const std::string accented = std::string(49, 'a') + "\xC3\xA9";
  EXPECT_EQ(Block::shownAttributeValue(accented), std::string(49, 'a') + "...") << "the two-byte character stays whole";
  EXPECT_EQ(Block::shownAttributeValue(""), "");
}

TEST_F(BlockTreeTest, hiddenKeysNeverShowAndTheOnlyShownNameIsTheSoloName) {
  // Block 1 has five attributes, but four of them are hidden keys, which leaves the name alone.
  // Block 2 shows x as well, so it has no solo name.
  load(R"(<Quillmoor3D><Level><Cube id="1" guid="g" guidId="h" isCollapse="false" name="box"/><Cube id="2" name="b" x="1"/></Level></Quillmoor3D>)");
  const Block::Ptr solo = Block::getBlockById(1);
  for (const char* key : {"id", "guid", "guidId", "isCollapse"}) EXPECT_FALSE(solo->isAttributeShownOnBlock(key)) << key;
  EXPECT_TRUE(solo->isAttributeShownOnBlock("_aiChange"));
  solo->resolveSoloNameValue();
  EXPECT_EQ(solo->getSoloName(), "box");
  const Block::Ptr two = Block::getBlockById(2);
  two->resolveSoloNameValue();
  EXPECT_EQ(two->getSoloName(), "") << "name and one more attribute";
}

TEST_F(BlockTreeTest, everyCommandOfTheSchemaNamesAnIconOfItsOwn) {
  CodeSchema& schema = *engine->getScriptParser()->getCodeSchema();
  // A set drops duplicates, and empty names are not inserted, so its size equals the number of
  // commands only if each command has an icon that no other uses.
  std::set<std::string> icons;
  std::size_t commands = 0;
  for (const pugi::xml_node& command : schema.getCommands("")) {
    ++commands;
    const std::string icon = command.attribute("image").value();
    EXPECT_FALSE(icon.empty()) << command.attribute("name").value() << " has no icon";
    if (!icon.empty()) icons.insert(icon);
  }
  // Guards against an empty schema, with which the loop would check nothing and the comparison of
  // 0 with 0 would pass.
  EXPECT_GE(commands, 89u);
  EXPECT_EQ(icons.size(), commands) << "no two commands share a file";
}

TEST_F(BlockTreeTest, everyIconTheSchemaNamesIsInTheBlockIconsFolder) {
  CodeSchema& schema = *engine->getScriptParser()->getCodeSchema();
  for (const pugi::xml_node& command : schema.getCommands("")) {
    const std::string icon = command.attribute("image").value();
    if (icon.empty()) continue;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(ZRV_MEDIA_DIR) / "blockIcons" / icon))
        << command.attribute("name").value() << " names " << icon;
  }
}

TEST_F(BlockTreeTest, aPasteIntoAVariableGoesBesideItAsADropDoesAndAForbiddenOneIsRefused) {
  load(R"(<Quillmoor3D><Level name="L"><Var name="score" var="score" value="0"/><Cube name="c"/></Level></Quillmoor3D>)");
  const pugi::xml_node level = document.document_element().child("Level");
  const ScriptParser& parser = *ScriptParser::getInstance();
  // The one check of drag, drop and paste.
  EXPECT_FALSE(parser.mayHold("Var", "Cube")) << "the generator writes no children of a variable";
  EXPECT_FALSE(parser.mayHold("Set", "Cube"));
  EXPECT_TRUE(parser.mayHold("Level", "Cube"));
  EXPECT_FALSE(parser.mayHold("Cube", "Vertex")) << "the schema's rules still count";
  // A paste into the selected variable lands beside it, in its level.
  EXPECT_EQ(BlocksHelper::holderFor(level.child("Var"), "Cube"), level);
  // A Cube may hold another Cube, so it is the holder itself; only a target that takes no
  // children, such as Var, passes the paste on to its parent.
  EXPECT_EQ(BlocksHelper::holderFor(level.child("Cube"), "Cube"), level.child("Cube"));
  EXPECT_EQ(BlocksHelper::holderFor(level, "Cube"), level);
  // The result is an empty node, which tests as false. The Cube does hold children in general, so
  // a forbidden one is refused rather than moved up beside it.
  EXPECT_FALSE(BlocksHelper::holderFor(level.child("Cube"), "Vertex")) << "refused as the drop refuses it";
}
