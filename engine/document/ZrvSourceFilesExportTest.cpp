/*
 * Checks what the store does with text on its way out and back in: exporting the held document
 * with a version stamp and a choice of bookkeeping attributes, numbering automatic names, and
 * carrying over or renewing GUIDs. Loading writes id and guidId attributes into the held tree, and
 * the tests compare that tree with the text the store returns. The fixture gives each test a fresh
 * store, so no ids or names pass from one to the next.
 */
#include "engine/document/ZrvSourceFiles.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

class ZrvSourceFilesExportTest : public ::testing::Test {
 protected:
  // Dereferences the main document, so a load must have succeeded first. The node is read anew on
  // each call because updateSourceFile replaces the tree.
  pugi::xml_node root() { return store->getMainSourceFile()->first_child(); }
  std::shared_ptr<ZrvSourceFiles> store = std::make_shared<ZrvSourceFiles>();
};

}  // namespace

TEST_F(ZrvSourceFilesExportTest, exportTextStampsTheVersionOnACopy) {
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Cube name="c"/></Quillmoor3D>)"));
  // Loading already wrote formatVersion into the held tree, so appVersion comes after it. With
  // both flags false, the id and guidId given by loading are left out.
  EXPECT_EQ(store->getMainSourceFileString(false, false),
            "<Quillmoor3D formatVersion=\"2\" appVersion=\"2.2.1\">\n\t<Cube name=\"c\" />\n</Quillmoor3D>\n");
  EXPECT_FALSE(root().attribute("appVersion")) << "the held document is not changed";
  EXPECT_TRUE(root().attribute("id"));

  ASSERT_TRUE(store->updateSourceFile(R"(<Quillmoor3D appVersion="1.0" formatVersion="2"/>)"));
  // An rfind from position 0 matches only at the start of the text. An appVersion already present
  // is overwritten where it stands, so it stays ahead of formatVersion.
  EXPECT_EQ(store->getMainSourceFileString(true, true).rfind("<Quillmoor3D appVersion=\"2.2.1\" formatVersion=\"2\"", 0),
            0u);
  EXPECT_STREQ(root().attribute("appVersion").value(), "1.0");
}

TEST_F(ZrvSourceFilesExportTest, flagsChooseWhichBookkeepingAttributesStay) {
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D _aiChange="root"><Cube _aiChange="added"/></Quillmoor3D>)"));
  struct Case {
    bool ids, guids;
    bool hasId, hasGuid;
  };
  // The four combinations show that neither flag affects the other's attribute, and that _aiChange
  // goes in every case.
  for (const Case c : {Case{false, false, false, false}, Case{true, false, true, false}, Case{false, true, false, true},
                       Case{true, true, true, true}}) {
    const std::string text = store->getMainSourceFileString(c.ids, c.guids);
    EXPECT_EQ(text.find(" id=\"") != std::string::npos, c.hasId) << text;
    EXPECT_EQ(text.find("guidId=") != std::string::npos, c.hasGuid) << text;
    EXPECT_EQ(text.find("_aiChange"), std::string::npos) << text;
  }
  EXPECT_STREQ(root().attribute("_aiChange").value(), "root");
}

TEST_F(ZrvSourceFilesExportTest, missingDocumentsExportAsNothing) {
  EXPECT_EQ(store->getMainSourceFileString(true, true), "");
  EXPECT_EQ(store->getSourceFileString("none", true, true), "");
}

TEST_F(ZrvSourceFilesExportTest, autoNamesCountOnlyTheirOwnNumberedNames) {
  // Of these names only Cube1 and cube4 raise the count, since case is ignored: 4 is the highest,
  // so Cube5 is next. A bare name, a suffix after the digits, a longer prefix, a number too large
  // and the root's own name do not count.
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D name="Cube9"><Level>
      <Cube name="Cube"/><Cube name="Cube1"/><Cube name="cube4"/><Cube name="Cube0"/><Cube name="Cube2x"/>
      <Cube name="MyCube3"/><Cube name="Cube99999999999"/></Level></Quillmoor3D>)"));
  EXPECT_EQ(store->getNextAutoName("Cube"), "Cube5");
  EXPECT_EQ(store->getNextAutoName("CUBE"), "CUBE5");
  EXPECT_EQ(store->getNextAutoName("Sphere"), "Sphere1");

  // Names in a second document count as well. Light007 reads as 7, and the next name drops the
  // leading zeros.
  ASSERT_TRUE(store->addSourceFile("lights", R"(<Quillmoor3D name="Light9"><Light name="Light007"/></Quillmoor3D>)"));
  EXPECT_EQ(store->getNextAutoName("Light"), "Light8");
}

TEST_F(ZrvSourceFilesExportTest, guidsCarryOverToElementsThatKeepNameAndId) {
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Cube/><Cube/><Light/></Quillmoor3D>)"));
  const std::string rootGuid = root().attribute("guidId").value();
  const std::string cubeGuid = root().child("Cube").attribute("guidId").value();
  const std::string lightGuid = root().child("Light").attribute("guidId").value();

  pugi::xml_document carried;
  // The held ids are root 0, Cube 1, Cube 2 and Light 3. Ids 0 and 1 match in name and id; id 2 is
  // now a Sphere, and id 7 is held by nothing, so neither gets a GUID. The last Light matches id 3
  // but keeps the GUID it brought.
  ASSERT_TRUE(carried.load_string(store->carryCurrentGuidsInto(
      R"(<Quillmoor3D id="0"><Cube id="1"/><Sphere id="2"/><Light id="7"/><Light id="3" guidId="own"/></Quillmoor3D>)").c_str()));
  pugi::xml_node newRoot = carried.first_child();
  EXPECT_EQ(newRoot.attribute("guidId").value(), rootGuid);
  EXPECT_EQ(newRoot.child("Cube").attribute("guidId").value(), cubeGuid);
  EXPECT_FALSE(newRoot.child("Sphere").attribute("guidId"));
  EXPECT_FALSE(newRoot.child("Light").attribute("guidId"));
  EXPECT_STREQ(newRoot.child("Light").next_sibling().attribute("guidId").value(), "own");
  EXPECT_NE(lightGuid, "own");
}

TEST_F(ZrvSourceFilesExportTest, carryOverLeavesUnusableTextAlone) {
  EXPECT_EQ(store->carryCurrentGuidsInto("<A/>"), "<A/>") << "no main document";
  ASSERT_TRUE(store->addSourceFile("<Quillmoor3D/>"));
  // Text that does not parse comes back unchanged, leaving the failure to whoever loads it.
  EXPECT_EQ(store->carryCurrentGuidsInto("<Quillmoor3D><broken"), "<Quillmoor3D><broken");
}

TEST_F(ZrvSourceFilesExportTest, regeneratedGuidsAreNewAndRegistered) {
  ASSERT_TRUE(store->addSourceFile(R"(<Quillmoor3D><Level><Cube/></Level></Quillmoor3D>)"));
  const std::string oldRoot = root().attribute("guidId").value();
  store->regenerateProjectGuid();
  EXPECT_NE(root().attribute("guidId").value(), oldRoot);
  // The new GUID must lead back to the same node, so the index has to be renewed together with the
  // attribute.
  EXPECT_EQ(store->getXmlNodeByGuid(root().attribute("guidId").value()), root());

  pugi::xml_node level = root().child("Level");
  const std::string oldCube = level.child("Cube").attribute("guidId").value();
  store->regenerateSubtreeGuids(level);
  EXPECT_NE(level.child("Cube").attribute("guidId").value(), oldCube);
  EXPECT_EQ(store->getXmlNodeByGuid(level.child("Cube").attribute("guidId").value()), level.child("Cube"));
}
