/*
 * Pins down the exact text and order that XmlUtils produces, since saved documents depend on these
 * forms. Each test builds or parses a small document in memory, calls the helpers and reads the
 * result back through pugixml. Together they cover value formats, attribute order, empty nodes,
 * the name filters and the switch from indented to flat output.
 */
#include "utils/storage/XmlUtils.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Zorvane3D;

TEST(XmlUtils, valuesAreWrittenInTheirFixedForms) {
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("block");
  XmlUtils::setAttribute(node, "int", 42);
  XmlUtils::setAttribute(node, "negative", -7);
  XmlUtils::setAttribute(node, "float", 1.5f);
  XmlUtils::setAttribute(node, "tenth", 0.1f);
  XmlUtils::setAttribute(node, "double", 2.0);
  // Six decimals round this to zero, but "%f" keeps the minus sign.
  XmlUtils::setAttribute(node, "tiny", -0.0000001);
  // The nearest float to 1e20 is 100000002004087734272, and all its digits must come through
  // uncut.
  XmlUtils::setAttribute(node, "huge", 1e20f);
  EXPECT_TRUE(XmlUtils::setAttribute(node, "flag", true));
  // The value is held unescaped in the tree; pugixml escapes it only when printing.
  EXPECT_TRUE(XmlUtils::setAttribute(node, "text", std::string("a<b")));

  EXPECT_STREQ(node.attribute("int").value(), "42");
  EXPECT_STREQ(node.attribute("negative").value(), "-7");
  EXPECT_STREQ(node.attribute("float").value(), "1.500000");
  EXPECT_STREQ(node.attribute("tenth").value(), "0.100000");
  EXPECT_STREQ(node.attribute("double").value(), "2.000000");
  EXPECT_STREQ(node.attribute("tiny").value(), "-0.000000");
  EXPECT_STREQ(node.attribute("huge").value(), "100000002004087734272.000000");
  EXPECT_STREQ(node.attribute("flag").value(), "true");
  EXPECT_STREQ(node.attribute("text").value(), "a<b");
}

TEST(XmlUtils, existingAttributeChangesInPlaceAndNewOnesAreAppended) {
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("block");
  XmlUtils::setAttribute(node, "id", 1);
  XmlUtils::setAttribute(node, "name", "a");
  // The second write to "id" must keep its place ahead of "name", not move it to the end.
  XmlUtils::setAttribute(node, "id", 2);
  XmlUtils::setAttribute(node, "x", false);
  std::vector<std::string> order;
  for (pugi::xml_attribute attribute : node.attributes()) {
    order.push_back(std::string(attribute.name()) + "=" + attribute.value());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"id=2", "name=a", "x=false"}));
}

TEST(XmlUtils, everyFormRefusesAnEmptyNode) {
  const pugi::xml_node empty;
  // True only for the expected exception with the expected text: a call that returns gives false,
  // and another exception type leaves the lambda and fails the test.
  const auto refuses = [](auto write) {
    try {
      write();
    } catch (const std::runtime_error& e) {
      return std::string(e.what()) == "xmlNode is empty";
    }
    return false;
  };
  EXPECT_TRUE(refuses([&] { XmlUtils::setAttribute(empty, "a", "v"); }));
  EXPECT_TRUE(refuses([&] { XmlUtils::setAttribute(empty, "a", std::string("v")); }));
  EXPECT_TRUE(refuses([&] { XmlUtils::setAttribute(empty, "a", 1); }));
  EXPECT_TRUE(refuses([&] { XmlUtils::setAttribute(empty, "a", 1.0f); }));
  EXPECT_TRUE(refuses([&] { XmlUtils::setAttribute(empty, "a", 1.0); }));
  EXPECT_TRUE(refuses([&] { XmlUtils::setAttribute(empty, "a", true); }));
}

TEST(XmlUtils, nameFiltersKeepDocumentOrderAndTextChildren) {
  pugi::xml_document document;
  // parse_default drops comments, so parse_comments is added to get the comment node among the
  // children. The attribute a2 shows that names are compared whole: a filter by prefix would take
  // it for a.
  ASSERT_TRUE(document.load_string("<root a='1' b='2' a2='3'>text<item/><other/><!--note--><item/></root>",
                                   pugi::parse_default | pugi::parse_comments));
  const pugi::xml_node root = document.child("root");

  EXPECT_EQ(XmlUtils::getChildrenByName(root, "item").size(), 2u);
  EXPECT_TRUE(XmlUtils::getChildrenByName(root, "missing").empty());
  const auto others = XmlUtils::getChildrenExcludingName(root, "item");
  // ASSERT rather than EXPECT, because the lines below index into the vector.
  ASSERT_EQ(others.size(), 3u);
  EXPECT_EQ(others[0].type(), pugi::node_pcdata);
  EXPECT_STREQ(others[1].name(), "other");
  EXPECT_EQ(others[2].type(), pugi::node_comment);

  ASSERT_EQ(XmlUtils::getAttributeByName(root, "a").size(), 1u);
  const auto rest = XmlUtils::getAttributesExcludingName(root, "a");
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_STREQ(rest[0].name(), "b");
  EXPECT_STREQ(rest[1].name(), "a2");
  EXPECT_TRUE(XmlUtils::getChildrenByName(pugi::xml_node(), "item").empty());
}

TEST(XmlUtils, nodeTextIsTabIndentedWithoutDeclaration) {
  pugi::xml_document document;
  document.append_child("parent").append_child("child");
  EXPECT_EQ(XmlUtils::getXmlNodeString(document.child("parent")), "<parent>\n\t<child />\n</parent>\n");
  // The same text as for the node: the document level adds neither an indent nor a declaration.
  EXPECT_EQ(XmlUtils::getXmlString(document), "<parent>\n\t<child />\n</parent>\n");
  EXPECT_EQ(XmlUtils::getXmlNodeString(pugi::xml_node()), "");
}

TEST(XmlUtils, aDocumentTooDeepToIndentIsWrittenAnElementALine) {
  pugi::xml_document document;
  pugi::xml_node node = document.append_child("root");
  // The <= makes 65 nested elements below root, 66 levels below the document and so past the limit
  // of 64.
  for (int i = 0; i <= XmlUtils::kMaxIndentedDepth; ++i) node = node.append_child("n");
  const std::string text = XmlUtils::getXmlString(document);
  EXPECT_EQ(text.find('\t'), std::string::npos);
  // rfind from position 0 can match only at the start, which makes this a prefix check.
  EXPECT_EQ(text.rfind("<root>\n<n>\n<n>\n", 0), 0u);

  pugi::xml_document shallow;
  shallow.append_child("root").append_child("n").append_child("n");
  // The innermost element is two levels below root, hence two tabs.
  EXPECT_NE(XmlUtils::getXmlString(shallow).find("\n\t\t<n />"), std::string::npos) << "shallower documents keep tabs";
}
