/*
 * Checks serializeShaderForSave on plain pugixml nodes, without starting an editor: the returned
 * text is parsed again and compared with the source blocks, which the call must leave unmodified.
 */
#include "editor/shell/Zorvane3DEditor.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace Zorvane3D;

TEST(ShaderSaveText, theSavedShaderCarriesTheChosenNameAndNoIdsAndTheBlockStaysAsItWas) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(
      R"(<Quillmoor3D><Shader id="3" guidId="g3" name="old" target="Screen"><ShaderParam id="4" guidId="g4" name="speed"/><PixelShader id="5"><![CDATA[color = vec4(1.0);]]></PixelShader></Shader><Shader id="6" target="Material"/></Quillmoor3D>)"));
  const pugi::xml_node named = document.first_child().first_child();
  const pugi::xml_node unnamed = named.next_sibling();
  struct Case {
    pugi::xml_node block;
    const char* name;
  };
  // The first block has a name to replace, "old" by "Water"; the second has none, so "Lava" must
  // be added.
  for (const Case& c : {Case{named, "Water"}, Case{unnamed, "Lava"}}) {
    const std::string text = Zorvane3DEditor::serializeShaderForSave(c.block, c.name);
    pugi::xml_document saved;
    ASSERT_TRUE(saved.load_string(text.c_str())) << text;
    const pugi::xml_node shader = saved.document_element();
    EXPECT_STREQ(shader.name(), "Shader");
    EXPECT_EQ(shader.attribute("name").value(), std::string(c.name));
    EXPECT_EQ(shader.attribute("target").value(), std::string(c.block.attribute("target").value()));
    // The search goes through the children too, as the parameter and the pixel shader have ids of
    // their own.
    EXPECT_FALSE(saved.find_node([](pugi::xml_node node) { return node.attribute("id") || node.attribute("guidId"); }))
        << text;
  }
  const std::string water = Zorvane3DEditor::serializeShaderForSave(named, "Water");
  EXPECT_NE(water.find("color = vec4(1.0);"), std::string::npos);
  EXPECT_NE(water.find("speed"), std::string::npos);
  // A pugixml node is a handle into its document, so edits made through the one passed in would
  // show here.
  EXPECT_STREQ(named.attribute("name").value(), "old");
  EXPECT_STREQ(named.attribute("id").value(), "3");
  EXPECT_STREQ(named.first_child().attribute("guidId").value(), "g4");
  EXPECT_FALSE(unnamed.attribute("name"));
}
