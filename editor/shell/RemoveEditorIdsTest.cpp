/*
 * Checks the stripping on a small parsed tree, compared as printed text, and on a chain deep
 * enough to exhaust the stack of a recursive walk.
 */
#include "editor/shell/RemoveEditorIds.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

using namespace Zorvane3D;

namespace {

std::string printed(const pugi::xml_node& node) {
  std::ostringstream text;
  // Raw format adds no indentation or line breaks, so the result compares with a one-line literal.
  node.print(text, "", pugi::format_raw);
  return text.str();
}

}  // namespace

TEST(RemoveEditorIds, idsAndGuidsGoFromTheElementAndEveryElementBelowItOthersStay) {
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(
      R"(<Level id="1"><Shader id="2" guidId="g2" name="s"><ShaderParam guidId="g3" value="id"/><PixelShader id="4"><X id="5" guidId="g5" ids="keep"/></PixelShader></Shader><Cube id="6"/></Level>)"));
  // Starts at Shader, so the ids of its parent Level and its sibling Cube must stay.
  removeEditorIdsRecursive(document.child("Level").child("Shader"));
  EXPECT_EQ(printed(document),
            R"(<Level id="1"><Shader name="s"><ShaderParam value="id"/><PixelShader><X ids="keep"/></PixelShader></Shader><Cube id="6"/></Level>)");
  // A null node has to be accepted without a crash.
  removeEditorIdsRecursive(pugi::xml_node());
}

TEST(RemoveEditorIds, aDeeplyNestedElementIsStrippedWithoutExhaustingTheStack) {
  constexpr int kDepth = 200000;
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("Shader");
  for (int i = 0; i < kDepth; ++i) {
    node.append_attribute("id") = i;
    node.append_attribute("guidId") = "g";
    // Descends after marking, so the innermost Group carries no attributes.
    node = node.append_child("Group");
  }
  removeEditorIdsRecursive(document.first_child());
  int withIds = 0;
  for (pugi::xml_node at = document.first_child(); at; at = at.first_child()) {
    withIds += at.attribute("id") || at.attribute("guidId");
  }
  EXPECT_EQ(withIds, 0);
}
