/*
 * Checks which attribute values count as references to a local asset, first on small documents and
 * then on an extremely deep one. Every document is put to both namedIn, for wood.png, and anyIn,
 * so a reference to another asset can be told from no reference at all.
 */
#include "utils/storage/LocalAssetReferences.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(LocalAssetReferences, aDocumentNamesAnAssetByItsWholeReferenceAloneOrInACommaList) {
  struct Case {
    const char* xml;
    // Whether it names local:wood.png, and any local asset.
    bool namesWood;
    bool namesAny;
  };
  // The near misses each pin one rule. A different case, a longer name or a folder in front of the
  // name is another asset, so only anyIn holds. A prefix that does not start its piece, as in "see
  // local:wood.png", is no reference, and neither is element text, since only attributes are read.
  for (const Case& c : {
           Case{R"(<Quillmoor3D><Material picture="local:wood.png"/></Quillmoor3D>)", true, true},
           Case{R"(<Quillmoor3D><Level><Group><Cube texture="local:wood.png"/></Group></Level></Quillmoor3D>)", true,
                true},
           Case{R"(<Quillmoor3D><SkyBox left="a.png, local:wood.png ,b.png"/></Quillmoor3D>)", true, true},
           Case{R"(<Quillmoor3D icon="local:wood.png"/>)", true, true},
           Case{R"(<Quillmoor3D><Material picture="local:Wood.png"/></Quillmoor3D>)", false, true},
           Case{R"(<Quillmoor3D><Material picture="local:wood.png.bak"/></Quillmoor3D>)", false, true},
           Case{R"(<Quillmoor3D><Material picture="local:old/wood.png"/></Quillmoor3D>)", false, true},
           // The model names its picture itself: the document names the model.
           Case{R"(<Quillmoor3D><Model fileName="local:crate.obj"/></Quillmoor3D>)", false, true},
           Case{R"(<Quillmoor3D><Material picture="wood.png"/></Quillmoor3D>)", false, false},
           Case{R"(<Quillmoor3D><Label text="see local:wood.png"/></Quillmoor3D>)", false, false},
           Case{R"(<Quillmoor3D><Cube texture="textures/local:wood.png"/></Quillmoor3D>)", false, false},
           Case{R"(<Quillmoor3D><Code>local:wood.png</Code></Quillmoor3D>)", false, false},
       }) {
    pugi::xml_document document;
    // The assertion ends the test on a document that does not parse, since a failed load would
    // make the expectations below meaningless.
    ASSERT_TRUE(document.load_string(c.xml)) << c.xml;
    EXPECT_EQ(LocalAssetReferences::namedIn(document.document_element(), "wood.png"), c.namesWood) << c.xml;
    EXPECT_EQ(LocalAssetReferences::anyIn(document.document_element()), c.namesAny) << c.xml;
  }
}

TEST(LocalAssetReferences, aDocumentNestedAHundredThousandDeepIsWalkedWithoutRecursion) {
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("Quillmoor3D");
  for (int depth = 0; depth < 100000; ++depth) node = node.append_child("Group");
  // With no match to stop it, this walk has to go through all 100000 levels.
  EXPECT_FALSE(LocalAssetReferences::namedIn(document.document_element(), "wood.png"));
  // node is the deepest element by now, so the reference is found only by a walk that reaches the
  // bottom.
  node.append_attribute("texture") = "local:wood.png";
  EXPECT_TRUE(LocalAssetReferences::namedIn(document.document_element(), "wood.png"));
  EXPECT_TRUE(LocalAssetReferences::anyIn(document.document_element()));
}
