// Block templates and shader presets read from a media folder of the
// test's own.
#include "editor/blocks/BlockDefaultsTemplate.h"

#include "testing/HeadlessOgre.h"
#include "testing/TempDir.h"

#include <OgreResourceGroupManager.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <string>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Gives each test its own media folder and an empty cache.
class BlockDefaultsTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The cache outlives a test, so entries read from an earlier test's folder would otherwise
    // answer here.
    BlockDefaultsTemplate::dropCache();
    write("templates/Cube.xml", R"(<Cube width="5"><Material name="m"/></Cube>)");
    // The file's own shaderType differs from its name, so a test can tell the replaced value from
    // the stored one.
    write("shaders/Water.xml", R"(<Shader name="w" shaderType="Lava"><ShaderParam name="p"/></Shader>)");
    write("shaders/Cube.xml", R"(<Shader name="cubeShader"/>)");
    // ShaderParam is never closed, so the end tag does not match and parsing fails.
    write("shaders/Broken.xml", R"(<Shader name="b"><ShaderParam></Shader>)");
    // Lies where "../x" would lead from "shaders", so that an empty result for that name comes
    // from the refusal and not from a missing file.
    write("x.xml", R"(<Shader name="outside"/>)");
    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(media.path().string(), "FileSystem", Ogre::RGN_DEFAULT);
    groups.initialiseResourceGroup(Ogre::RGN_DEFAULT);
  }
  void TearDown() override { BlockDefaultsTemplate::dropCache(); }

  // Makes the parent folders and replaces an existing file. The temporary stream closes at the end
  // of its statement, so the text is on disk when the call returns.
  void write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = media / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

  HeadlessOgre ogre;
  TempDir media;
};

}  // namespace

TEST_F(BlockDefaultsTemplateTest, aPresetCarriesItsNameAsShaderTypeAndTheCachedOneStays) {
  const std::string text = BlockDefaultsTemplate::getShaderPresetXml("Water");
  pugi::xml_document parsed;
  ASSERT_TRUE(parsed.load_string(text.c_str())) << text;
  EXPECT_STREQ(parsed.document_element().attribute("shaderType").value(), "Water");
  EXPECT_STREQ(parsed.document_element().child("ShaderParam").attribute("name").value(), "p");
  // Checked after the text was made: the new shaderType went into a copy, and the cached element
  // still has its own.
  EXPECT_STREQ(BlockDefaultsTemplate::getShaderPresetRoot("Water").attribute("shaderType").value(), "Lava");
  EXPECT_EQ(BlockDefaultsTemplate::getShaderPresetXml("Missing"), "");
}

TEST_F(BlockDefaultsTemplateTest, aFileIsReadOnceFoundOrNot) {
  const pugi::xml_node first = BlockDefaultsTemplate::getTemplateRoot("Cube");
  ASSERT_STREQ(first.attribute("width").value(), "5");
  EXPECT_FALSE(BlockDefaultsTemplate::getTemplateRoot("Sphere"));
  // Both files change only after their first lookup. A second read would show width 6 and find
  // Sphere.
  write("templates/Cube.xml", R"(<Cube width="6"/>)");
  write("templates/Sphere.xml", R"(<Sphere/>)");
  // Node equality compares handles, so this proves the same cached element, which a fresh parse
  // with equal content would not be.
  EXPECT_EQ(BlockDefaultsTemplate::getTemplateRoot("Cube"), first);
  EXPECT_STREQ(BlockDefaultsTemplate::getTemplateRoot("Cube").attribute("width").value(), "5");
  EXPECT_FALSE(BlockDefaultsTemplate::getTemplateRoot("Sphere")) << "a miss is remembered";
}

TEST_F(BlockDefaultsTemplateTest, aTemplateAndAPresetOfOneNameAreCachedApart) {
  EXPECT_STREQ(BlockDefaultsTemplate::getTemplateRoot("Cube").name(), "Cube");
  EXPECT_STREQ(BlockDefaultsTemplate::getShaderPresetRoot("Cube").attribute("name").value(), "cubeShader");
}

TEST_F(BlockDefaultsTemplateTest, aBrokenFileIsLoggedAndGivesWhatTheParserBuilt) {
  BlockDefaultsTemplate::getShaderPresetRoot("Broken");
  bool logged = false;
  for (const std::string& line : ogre.log().lines()) {
    // rfind from position 0 matches only at the start of the line; the parser's own description
    // follows and is left unchecked.
    logged |= line.rfind("BlockDefaultsTemplate: failed to parse shaders/Broken.xml: ", 0) == 0;
  }
  EXPECT_TRUE(logged);
}

TEST_F(BlockDefaultsTemplateTest, namesThatLeaveTheFolderAreRefusedAndNotCached) {
  // One name per ground for refusal: a parent step, either slash, emptiness, a control character
  // below 0x20, and 0x7F.
  for (const char* name : {"../x", "..", "a/b", "a\\b", "", "Cu\nbe", "Cube\x7f"}) {
    EXPECT_FALSE(BlockDefaultsTemplate::isUsableName(name)) << name;
    EXPECT_FALSE(BlockDefaultsTemplate::getShaderPresetRoot(name)) << name;
    EXPECT_EQ(BlockDefaultsTemplate::getShaderPresetXml(name), "") << name;
  }
  // Spaces, single dots and UTF-8 bytes above 0x7F are allowed.
  for (const char* name : {"Cube", "Water 2", "Ünïcode", "a.b"}) EXPECT_TRUE(BlockDefaultsTemplate::isUsableName(name));
}

TEST_F(BlockDefaultsTemplateTest, aMissingFolderIsAFailureRememberedForTheGroup) {
  EXPECT_FALSE(BlockDefaultsTemplate::ensureGroupRegistered("nowhere", "Nowhere"));
  // Creates the folder after the failure. The second call still answers false from the remembered
  // state, and getRoot then gives an empty element without opening A.xml.
  write("nowhere/A.xml", "<A/>");
  EXPECT_FALSE(BlockDefaultsTemplate::ensureGroupRegistered("nowhere", "Nowhere"));
  EXPECT_FALSE(BlockDefaultsTemplate::getRoot("A", "nowhere", "Nowhere"));
}

TEST_F(BlockDefaultsTemplateTest, aNewElementStartsWithItsSchemaDefaultsUnderItsTemplatesValues) {
  pugi::xml_document schema;
  // Covers a default the template replaces (width), one it leaves alone (x), a missing default
  // (texture) and an empty one (name); the last two must not appear in the result.
  ASSERT_TRUE(schema.load_string(R"(<commands>
      <command name="Cube"><attribute name="x" default="0"/><attribute name="width" default="100"/>
        <attribute name="texture"/><attribute name="name" default=""/></command>
      <command name="Sphere"><attribute name="radius" default="50"/></command>
    </commands>)"));
  using Attributes = std::vector<std::pair<std::string, std::string>>;
  const pugi::xml_node commands = schema.document_element();
  EXPECT_EQ(BlockDefaultsTemplate::startingAttributes(commands.find_child_by_attribute("name", "Cube")),
            (Attributes{{"x", "0"}, {"width", "5"}}))
      << "schema order, the template's width";
  // Sphere has no template file in this folder, so the schema default stands alone.
  EXPECT_EQ(BlockDefaultsTemplate::startingAttributes(commands.find_child_by_attribute("name", "Sphere")),
            (Attributes{{"radius", "50"}}));
}
