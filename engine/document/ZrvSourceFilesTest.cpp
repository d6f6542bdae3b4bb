/*
 * Checks how the store keeps named documents together with its indexes by id and by GUID. Loading
 * migrates a document, numbers its elements from 0 in document order and registers them; later
 * additions, removals and replacements must keep the tree and both indexes in step. The tests
 * therefore edit the tree and then compare its attributes with what the lookups return, where an
 * unknown key gives an empty node. Several of them pin down that a new id goes past the numbers
 * already registered or handed out.
 */
#include "engine/document/ZrvSourceFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace Zorvane3D;

namespace {

// Once loaded, the root is 0, the first Level 1, its Cube 2 and the second Level 3, so the next
// new id is 4.
constexpr const char* kGame = "<Quillmoor3D><Level><Cube/></Level><Level/></Quillmoor3D>";

class ZrvSourceFilesTest : public ::testing::Test {
 protected:
  pugi::xml_node root() { return store->getMainSourceFile()->first_child(); }

  // Every element's id, in document order.
  std::vector<int> ids() {
    std::vector<int> found;
    for (pugi::xpath_node node : root().select_nodes("descendant-or-self::*")) {
      // An element without an id shows up as -1, which no numbered element has, since numbering
      // starts at 0.
      found.push_back(node.node().attribute("id").as_int(-1));
    }
    return found;
  }

  std::shared_ptr<ZrvSourceFiles> store = std::make_shared<ZrvSourceFiles>();
};

}  // namespace

TEST_F(ZrvSourceFilesTest, loadingNumbersElementsInDocumentOrderFromZero) {
  // The ids 17 and 40 in the text are overwritten: loading numbers from scratch and does not trust
  // what the file says.
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D id="17"><Level id="40"><Cube/></Level><Level/></Quillmoor3D>)"));
  EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_STREQ(store->getXmlNodeById(2).name(), "Cube");
  EXPECT_EQ(store->getXmlNodeById(0), root());
  EXPECT_FALSE(store->getXmlNodeById(4));
  EXPECT_EQ(store->getSourceNodeListByIdMap().size(), 4u);
}

TEST_F(ZrvSourceFilesTest, onlyElementsAreNumbered) {
  // The text inside Code is a node of its own but takes no number, so the Cube is 2 and not 3.
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D><Code>print(1)</Code><Cube/></Quillmoor3D>"));
  EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(store->getSourceNodeListByIdMap().size(), 3u);
  EXPECT_STREQ(root().child("Code").text().get(), "print(1)");
}

TEST_F(ZrvSourceFilesTest, aNewLevelNeverRepeatsALiveIdAfterARemoval) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_node level = root().first_child();
  pugi::xml_node cube = level.child("Cube");
  // Unregistering comes before remove_child because it needs to read the subtree, and the handle
  // is no longer valid once the node is removed.
  store->unregisterSubtree(cube);
  level.remove_child(cube);
  store->addLevelToXmlSource("L3");
  store->addLevelToXmlSource("L4");

  std::vector<int> all = ids();
  EXPECT_EQ(std::set<int>(all.begin(), all.end()).size(), all.size());
  // The removed Cube's 2 stays a gap. Numbering by element count would have given L3 the id 3,
  // which the second Level still holds.
  EXPECT_EQ(all, (std::vector<int>{0, 1, 3, 4, 5}));
  for (int id : all) EXPECT_EQ(store->getXmlNodeById(id).attribute("id").as_int(), id);
}

TEST_F(ZrvSourceFilesTest, aNewLevelIsNumberedNamedAndRegistered) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  store->addLevelToXmlSource("L2");
  pugi::xml_node level = root().last_child();
  ASSERT_STREQ(level.name(), "Level");
  // The order name, id, guidId is checked too, as attributes are saved in the order they were
  // added.
  const pugi::xml_attribute name = level.first_attribute();
  EXPECT_STREQ(name.name(), "name");
  EXPECT_STREQ(name.value(), "L2");
  EXPECT_STREQ(name.next_attribute().name(), "id");
  EXPECT_STREQ(name.next_attribute().value(), "4");
  EXPECT_STREQ(name.next_attribute().next_attribute().name(), "guidId");
  EXPECT_EQ(store->getXmlNodeById(4), level);
  EXPECT_EQ(store->getXmlNodeByGuid(level.attribute("guidId").value()), level);
}

TEST_F(ZrvSourceFilesTest, addingALevelWithoutADocumentDoesNothing) {
  // The call must return quietly and must not create a main document as a side effect.
  store->addLevelToXmlSource("L1");
  EXPECT_EQ(store->getMainSourceFile(), nullptr);
}

TEST_F(ZrvSourceFilesTest, unregisteringASubtreeKeepsTheRootAndOtherEntries) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_node level = root().first_child();
  const std::string cubeGuid = level.child("Cube").attribute("guidId").value();
  store->unregisterSubtree(level);
  EXPECT_FALSE(store->getXmlNodeById(1));
  EXPECT_FALSE(store->getXmlNodeById(2));
  EXPECT_FALSE(store->getXmlNodeByGuid(cubeGuid));
  EXPECT_TRUE(store->getXmlNodeById(0));
  EXPECT_TRUE(store->getXmlNodeById(3));
  // Even when the root itself is passed, its own entry stays, so id 0 can still be looked up.
  store->unregisterSubtree(root());
  EXPECT_TRUE(store->getXmlNodeById(0));
}

TEST_F(ZrvSourceFilesTest, unregisteringACopyKeepsTheEntriesOfItsSource) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_node level = root().first_child();
  // This copy is made behind the store's back, so two nodes share id 1 and one GUID while the
  // indexes point at the source. Unregistering has to compare the indexed node and not just the
  // key, or the source would become unreachable.
  pugi::xml_node copy = root().append_copy(level);  // same ids and GUIDs as the source
  store->unregisterSubtree(copy);
  EXPECT_EQ(store->getXmlNodeById(1), level);
  EXPECT_EQ(store->getXmlNodeByGuid(level.attribute("guidId").value()), level);
}

TEST_F(ZrvSourceFilesTest, legacyGuidsBecomeGuidIds) {
  // Three cases: a lone guid is renamed to guidId, an existing guidId wins over guid, and an empty
  // guid counts as none, so a new 36-character GUID is generated.
  ASSERT_TRUE(store->addSourceFile(
      R"(<Quillmoor3D guid="root"><Cube guid="abc"/><Cube guidId="kept" guid="old"/><Cube guid=""/></Quillmoor3D>)"));
  pugi::xml_node cube = root().first_child();
  EXPECT_STREQ(root().attribute("guidId").value(), "root");
  EXPECT_STREQ(cube.attribute("guidId").value(), "abc");
  EXPECT_FALSE(cube.attribute("guid"));
  EXPECT_STREQ(cube.next_sibling().attribute("guidId").value(), "kept");
  EXPECT_FALSE(cube.next_sibling().attribute("guid"));
  EXPECT_EQ(std::string(cube.next_sibling().next_sibling().attribute("guidId").value()).size(), 36u);
  EXPECT_EQ(store->getXmlNodeByGuid("abc"), cube);
}

TEST_F(ZrvSourceFilesTest, loadingMigratesTheDocument) {
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Vehicle castShadowsEnable="1"/></Quillmoor3D>)"));
  EXPECT_STREQ(root().attribute("formatVersion").value(), "2");
  EXPECT_FALSE(root().child("Vehicle").attribute("castShadowsEnable"));
}

TEST_F(ZrvSourceFilesTest, textThatDoesNotParseChangesNothing) {
  EXPECT_FALSE(store->addSourceFile(""));
  EXPECT_FALSE(store->addSourceFile("<Quillmoor3D>"));
  EXPECT_FALSE(store->isSourceFileExists("main"));

  ASSERT_TRUE(store->addSourceFile(kGame));
  // A failed update must leave the old tree, its address and both indexes as they were, so the new
  // text has to parse before anything held is touched.
  pugi::xml_document* document = store->getMainSourceFile();
  const std::string guid = store->getXmlNodeById(2).attribute("guidId").value();
  EXPECT_FALSE(store->updateSourceFile("<Quillmoor3D><Broken></Quillmoor3D>"));
  EXPECT_EQ(store->getMainSourceFile(), document);
  EXPECT_STREQ(store->getXmlNodeById(2).name(), "Cube");
  EXPECT_STREQ(store->getXmlNodeByGuid(guid).name(), "Cube");
}

TEST_F(ZrvSourceFilesTest, documentNamesAreHeldOnce) {
  EXPECT_TRUE(store->addSourceFile("extra", "<A/>"));
  EXPECT_FALSE(store->addSourceFile("extra", "<B/>"));
  // Updating a name that is not held creates the document, whereas adding a name that is held is
  // refused and keeps the first content.
  EXPECT_TRUE(store->updateSourceFile("other", "<C/>"));
  std::vector<std::string> names = store->getSourceFileNames();
  // Sorted first, so the test does not depend on the order in which the store lists its names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"extra", "other"}));
  EXPECT_STREQ(store->getSourceFile("extra")->first_child().name(), "A");
  EXPECT_EQ(store->getSourceFile("none"), nullptr);
}

TEST_F(ZrvSourceFilesTest, replacingADocumentKeepsItsSlotAndRenewsItsIndexes) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_document* document = store->getMainSourceFile();
  const std::string oldGuid = store->getXmlNodeById(2).attribute("guidId").value();
  ASSERT_TRUE(store->updateSourceFile(R"(<Quillmoor3D><Sphere guidId="s"/></Quillmoor3D>)"));
  // The document object keeps its address through a replacement, so a held pointer to it stays
  // usable; node handles into the old tree do not.
  EXPECT_EQ(store->getMainSourceFile(), document);
  EXPECT_STREQ(store->getXmlNodeById(1).name(), "Sphere");
  // The new document has only ids 0 and 1, so a leftover entry for 2 would point into the replaced
  // tree.
  EXPECT_FALSE(store->getXmlNodeById(2));
  EXPECT_FALSE(store->getXmlNodeByGuid(oldGuid));
  EXPECT_STREQ(store->getXmlNodeByGuid("s").name(), "Sphere");
}

TEST_F(ZrvSourceFilesTest, removingADocumentDropsItsIndexEntries) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  // Ids are indexed per document, while a GUID is looked up without naming one. Removing main must
  // therefore drop just its own GUIDs and leave the light's entry.
  ASSERT_TRUE(store->addSourceFile("extra", R"(<Quillmoor3D><Light guidId="light"/></Quillmoor3D>)"));
  const std::string cubeGuid = store->getXmlNodeById(2).attribute("guidId").value();
  EXPECT_TRUE(store->removeSourceFile("main"));
  EXPECT_FALSE(store->removeSourceFile("main"));
  EXPECT_FALSE(store->getXmlNodeById(2));
  EXPECT_FALSE(store->getXmlNodeByGuid(cubeGuid));
  EXPECT_TRUE(store->getXmlNodeByGuid("light"));
  EXPECT_TRUE(store->removeSourceFile("extra"));
  EXPECT_FALSE(store->getXmlNodeByGuid("light"));
  EXPECT_FALSE(store->getXmlNodeByIdAndName("extra", 1));
}

TEST_F(ZrvSourceFilesTest, theStoresRemoveChildDropsTheSubtreesEntries) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_node parent = root();
  pugi::xml_node level = parent.first_child();
  const std::string cubeGuid = level.child("Cube").attribute("guidId").value();
  const auto epoch = store->getStructureEpoch();
  // Unlike a plain remove_child, the store's own call unregisters the Level and the Cube below it
  // and also moves the structure epoch on.
  store->removeChild(parent, level);
  EXPECT_FALSE(store->getXmlNodeById(1));
  EXPECT_FALSE(store->getXmlNodeById(2));
  EXPECT_FALSE(store->getXmlNodeByGuid(cubeGuid));
  EXPECT_TRUE(store->getXmlNodeById(3));
  EXPECT_NE(store->getStructureEpoch(), epoch);
}

TEST_F(ZrvSourceFilesTest, aFreshStoreHasNothing) {
  EXPECT_EQ(store->getMainSourceFile(), nullptr);
  EXPECT_FALSE(store->getXmlNodeById(0));
  EXPECT_FALSE(store->getXmlNodeByIdAndName("none", 0));
  EXPECT_TRUE(store->getSourceNodeListByIdMap("none").empty());
  // With no document loaded these two have nothing to work on; the test passes if they simply
  // return.
  store->updateSourceXmlNodeIds(true);
  store->updateSourceXmlNodeGuids(true);
}

TEST_F(ZrvSourceFilesTest, clearEmptiesDocumentsAndIndexes) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  store->clear();
  EXPECT_TRUE(store->getSourceFileNames().empty());
  EXPECT_FALSE(store->getXmlNodeById(0));
  // Loading again after a clear starts at 0, so no numbering is left over from the first document.
  ASSERT_TRUE(store->addSourceFile(kGame));
  EXPECT_EQ(ids(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ZrvSourceFilesTest, registeredIdsCountForTheNextNumber) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_node cube = root().append_child("Cube");
  cube.append_attribute("id").set_value(10);
  // The node is put in the tree and the index by hand. The next number follows the highest
  // registered id, 10, and so is 11 and not 4.
  store->getSourceNodeListByIdMap()[10] = cube;
  store->addLevelToXmlSource("L");
  EXPECT_EQ(root().last_child().attribute("id").as_int(), 11);
}

TEST_F(ZrvSourceFilesTest, textValidity) {
  EXPECT_TRUE(ZrvSourceFiles::isXmlSourceStringValid("<A><B/></A>"));
  EXPECT_FALSE(ZrvSourceFiles::isXmlSourceStringValid(""));
  EXPECT_FALSE(ZrvSourceFiles::isXmlSourceStringValid("<A><B></A>"));
  // Text without any element does not count as valid, although nothing in it is malformed.
  EXPECT_FALSE(ZrvSourceFiles::isXmlSourceStringValid("plain text"));
}

TEST_F(ZrvSourceFilesTest, theInstanceIsShared) {
  EXPECT_EQ(ZrvSourceFiles::getInstance(), ZrvSourceFiles::getInstance());
}

TEST_F(ZrvSourceFilesTest, newIdsGoPastTheLoadedDocumentWhateverTheProcessCounterSays) {
  std::string text = "<Quillmoor3D>";
  // The root and 499 cubes take ids 0 to 499, so the first new id is 500. Taking it uses it up
  // even though no element carries it, so the next is 501.
  for (int i = 0; i < 499; ++i) text += "<Cube/>";
  ASSERT_TRUE(store->addSourceFile(text + "</Quillmoor3D>"));
  EXPECT_EQ(store->takeNewId(), 500);
  EXPECT_EQ(store->takeNewId(), 501);

  // A number the engine registered behind the store's back counts too.
  pugi::xml_node cube = root().append_child("Cube");
  cube.append_attribute("id").set_value(900);
  store->getSourceNodeListByIdMap()[900] = cube;
  EXPECT_EQ(store->takeNewId(), 901);
}

TEST_F(ZrvSourceFilesTest, aNewSubtreeIsNumberedInDocumentOrderAndIndexed) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_node group = root().append_child("Group");
  group.append_attribute("id").set_value(1);  // a copied id, live elsewhere
  group.append_child("Cube").append_child("Sphere");
  group.append_child(pugi::node_pcdata).set_value("text");
  group.append_child("Plane");
  // The copied id 1 is replaced and numbering runs on from 3: Group 4, Cube 5, Sphere 6, Plane 7.
  // The text node between them is skipped.
  store->assignNewIds(group);

  std::vector<int> got;
  for (pugi::xpath_node node : group.select_nodes("descendant-or-self::*")) {
    const int id = node.node().attribute("id").as_int(-1);
    got.push_back(id);
    EXPECT_EQ(store->getXmlNodeById(id), node.node());
  }
  EXPECT_EQ(got, (std::vector<int>{4, 5, 6, 7}));
  EXPECT_STREQ(store->getXmlNodeById(1).name(), "Level") << "the source's entry stays";
  EXPECT_EQ(store->takeNewId(), 8);
}

TEST_F(ZrvSourceFilesTest, aNewIdNeverRepeatsOneTakenBeforeARemoval) {
  ASSERT_TRUE(store->addSourceFile(kGame));
  pugi::xml_node cube = root().append_child("Cube");
  store->assignNewIds(cube);
  EXPECT_EQ(cube.attribute("id").as_int(), 4);
  pugi::xml_node top = root();
  store->removeChild(top, cube);
  // After the removal the highest registered id is 3 again, yet the answer is 5: the store
  // remembers that 4 was handed out, so an old reference to 4 can never reach another element.
  EXPECT_EQ(store->takeNewId(), 5);
}
