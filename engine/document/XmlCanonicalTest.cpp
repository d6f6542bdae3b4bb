/*
 * Checks the canonical text by parsing small documents and comparing the results as strings. One
 * pair must agree despite its attribute order, ids and AI marks, each of seven variants must
 * differ from a base, and a null node must give nothing.
 */
#include "engine/document/XmlCanonical.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

namespace {

std::string canonical(const char* text) {
  pugi::xml_document document;
  EXPECT_TRUE(document.load_string(text)) << text;
  return XmlCanonical::of(document.first_child());
}

}  // namespace

TEST(XmlCanonical, attributeOrderIdsAndAiMarksDoNotCount) {
  EXPECT_EQ(canonical(R"(<R a="1" b="2" id="0"><C id="4" x="y" _aiChange="mod"/></R>)"),
            canonical(R"(<R b="2" a="1"><C x="y" id="9"/></R>)"));
}

// Each variant departs from the base in the respect its remark names. The extra attribute w is
// empty yet counts, since its name is written too.
TEST(XmlCanonical, contentOrderAndNestingCount) {
  const char* base = R"(<R><A/><B v="1">text</B></R>)";
  const char* others[] = {
      R"(<R><B v="1">text</B><A/></R>)",       // order
      R"(<R><A><B v="1">text</B></A></R>)",    // nesting
      R"(<R><A/><B v="2">text</B></R>)",       // value
      R"(<R><A/><B v="1">other</B></R>)",      // text
      R"(<R><A/><B v="1" w="">text</B></R>)",  // extra attribute
      R"(<R><A/><C v="1">text</C></R>)",       // name
      R"(<R><A/><B v="1"><![CDATA[text]]></B></R>)",  // node kind
  };
  for (const char* other : others) EXPECT_NE(canonical(base), canonical(other)) << other;
}

TEST(XmlCanonical, aNullNodeIsEmpty) { EXPECT_EQ(XmlCanonical::of(pugi::xml_node()), ""); }
