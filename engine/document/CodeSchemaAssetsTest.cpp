/*
 * Checks the reduced assets document by comparing exact XML text. A fixture builds a schema from
 * an inline string, parses a source document, runs generateAssetsXml on it and prints the result
 * without layout, so the order of elements and attributes counts as much as their values. The
 * expected strings therefore depend on the flags and defaults in that inline schema, and changing
 * one there changes what several tests must expect.
 */
#include "engine/document/SchemaTestFixture.h"

#include <sstream>
#include <string>

using namespace Zorvane3D;
using Zorvane3D::Testing::SchemaTest;

namespace {

// Group has an attribute marked hasAssets but lacks the mark on the command itself, so its
// fileName and the default never.mesh must not reach any output. Texture has no default and
// subModel is only assetConfig, so neither is filled in when absent.
const char* const kAssetSchema = R"(<Zorvane3D><commands>
  <command name="Model" category="3D Models" hasAssets="true">
    <attribute name="x" type="number"/>
    <attribute name="fileName" type="modelFilePicker" hasAssets="true" default="box.mesh"/>
    <attribute name="texture" type="picture" hasAssets="true"/>
    <attribute name="subModel" type="int" assetConfig="true" default="2"/>
    <attribute name="skin" type="picture" hasAssets="true" default="skin.png"/>
  </command>
  <command name="Sound" hasAssets="true">
    <attribute name="file" type="soundFilePicker" hasAssets="true"/>
  </command>
  <command name="Group" category="3D Models">
    <attribute name="fileName" type="string" hasAssets="true" default="never.mesh"/>
  </command>
  <command name="Level"/>
</commands></Zorvane3D>)";

std::string text(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return out.str();
}

class AssetsDocument : public SchemaTest {
 protected:
  std::string assetsOf(const std::string& source) {
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(source.c_str())) << source;
    return text(schema->generateAssetsXml(document));
  }

  // GoogleTest constructs the fixture anew for each test, so no cached schema answers carry over
  // from one test to another.
  std::unique_ptr<CodeSchema> schema = load(kAssetSchema);
};

}  // namespace

TEST_F(AssetsDocument, rootCarriesOnlyTheDocumentGuid) {
  EXPECT_EQ(assetsOf(R"(<Quillmoor3D guidId="g1" guid="old" formatVersion="2" appVersion="146"/>)"),
            R"(<Quillmoor3D guidId="g1"/>)");
  EXPECT_EQ(assetsOf(R"(<Quillmoor3D guid="old"/>)"), R"(<Quillmoor3D guid="old"/>)");
  EXPECT_EQ(assetsOf(R"(<Quillmoor3D formatVersion="2"/>)"), R"(<Quillmoor3D/>)");
}

TEST_F(AssetsDocument, documentWithoutTheRootStartsAtItsFirstChild) {
  // With no Quillmoor3D element the walk starts at Other, whose children are hung under the new
  // root. Other's guidId is lost because the guid is read only from a Quillmoor3D element.
  EXPECT_EQ(assetsOf(R"(<Other guidId="g"><Model id="1" fileName="a.mesh"/></Other>)"),
            R"(<Quillmoor3D><Model id="1" fileName="a.mesh" skin="skin.png"/></Quillmoor3D>)");
}

TEST_F(AssetsDocument, assetAttributesKeepSourceOrderThenSchemaDefaults) {
  // Name and id are copied first, whatever their place in the source. FileName differs in case
  // from the schema's fileName, so it is neither copied nor seen as present, and the default
  // box.mesh is written.
  EXPECT_EQ(assetsOf(R"(<Quillmoor3D><Model x="4" texture="t.png" id="7" subModel="1" name="Ship" FileName="B.MESH"/></Quillmoor3D>)"),
            R"(<Quillmoor3D><Model name="Ship" id="7" texture="t.png" subModel="1" fileName="box.mesh" skin="skin.png"/></Quillmoor3D>)");
}

TEST_F(AssetsDocument, elementsWithOnlyAnIdAreLeftOut) {
  struct Case {
    const char* source;
    const char* assets;
  };
  const Case cases[] = {
      // An asset element with nothing but its id is skipped, defaults or not.
      {R"(<Quillmoor3D><Model id="1"/></Quillmoor3D>)", R"(<Quillmoor3D/>)"},
      // Any other attribute, even one that is not copied, keeps it.
      {R"(<Quillmoor3D><Model id="1" x="3"/></Quillmoor3D>)",
       R"(<Quillmoor3D><Model id="1" fileName="box.mesh" skin="skin.png"/></Quillmoor3D>)"},
      // A copy that ends with only its id is removed again.
      {R"(<Quillmoor3D><Sound id="2" volume="1"/></Quillmoor3D>)", R"(<Quillmoor3D/>)"},
      {R"(<Quillmoor3D><Sound id="2" volume="1" file="a.ogg"/></Quillmoor3D>)",
       R"(<Quillmoor3D><Sound id="2" file="a.ogg"/></Quillmoor3D>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(assetsOf(c.source), c.assets) << c.source;
}

TEST_F(AssetsDocument, containersKeepOnlyNameAndIdOnTheWayToAssets) {
  struct Case {
    const char* source;
    const char* assets;
  };
  // Group 4 has no asset below it, so it is never marked relevant. Text and comments inside a
  // container are dropped the same way.
  const Case cases[] = {
      {R"(<Quillmoor3D><Level name="Start" id="1" x="2"><Group name="G" id="2" fileName="g.mesh">text<!-- c --><Model id="3" x="1" fileName="m.mesh"/></Group><Group id="4"><Level id="5"/></Group></Level></Quillmoor3D>)",
       R"(<Quillmoor3D><Level name="Start" id="1"><Group name="G" id="2"><Model id="3" fileName="m.mesh" skin="skin.png"/></Group></Level></Quillmoor3D>)"},
      // The asset below vanished: a named container stays, an id-only one goes.
      {R"(<Quillmoor3D><Group name="Keep" id="1"><Sound id="2" volume="1"/></Group><Group id="3"><Sound id="4" volume="1"/></Group></Quillmoor3D>)",
       R"(<Quillmoor3D><Group name="Keep" id="1"/></Quillmoor3D>)"},
  };
  for (const Case& c : cases) EXPECT_EQ(assetsOf(c.source), c.assets) << c.source;
}

TEST_F(AssetsDocument, generatingTwiceGivesTheSameTextAndLeavesTheSourceAlone) {
  const std::string source =
      R"(<Quillmoor3D guidId="g"><Level name="L" id="1"><Model id="2" name="M" x="1" texture="a.png"/></Level></Quillmoor3D>)";
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(source.c_str()));
  const std::string before = text(document);
  const std::string first = text(schema->generateAssetsXml(document));
  // The second run uses the same schema instance, so answers cached by the first must not alter
  // the result.
  EXPECT_EQ(text(schema->generateAssetsXml(document)), first);
  EXPECT_EQ(text(document), before);
}

TEST_F(AssetsDocument, anAssetFarBelowTheStackDepthKeepsItsWholeChain) {
  // buildAssetsTree keeps its frames in a vector, so this depth costs heap memory; one recursive
  // call per level could exhaust the stack.
  constexpr int kDepth = 200000;
  std::string source = "<Quillmoor3D>";
  for (int i = 0; i < kDepth; ++i) source += "<Level>";
  source += R"(<Sound file="a.ogg"/>)";
  for (int i = 0; i < kDepth; ++i) source += "</Level>";
  // This last Level leads to no asset and must be missing from the expected text, while the
  // nameless Levels of the chain stay because each still holds a child.
  source += "<Level/></Quillmoor3D>";
  std::string expected = "<Quillmoor3D>";
  for (int i = 0; i < kDepth; ++i) expected += "<Level>";
  expected += R"(<Sound file="a.ogg"/>)";
  for (int i = 0; i < kDepth; ++i) expected += "</Level>";
  expected += "</Quillmoor3D>";
  EXPECT_EQ(assetsOf(source), expected);
}
