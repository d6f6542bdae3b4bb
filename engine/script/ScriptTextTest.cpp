#include "engine/script/ScriptText.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zorvane3D;

namespace {

std::string joined(const ScriptText::CheckText& check) {
  std::string text;
  for (const std::string_view piece : check.pieces) text.append(piece);
  return text;
}

ScriptText checkedChild(const std::string& text) {
  ScriptText child(text);
  child.markElement();
  child.markChecked();
  return child;
}

TEST(ScriptText, splicedChildrenReadBackInOrderAndCopiesAreIndependent) {
  ScriptText parent("a\n");
  parent.append(ScriptText("b\n"));
  parent += "c\n";
  parent.append(checkedChild("d\n"));
  parent += 'e';
  EXPECT_EQ(parent, "a\nb\nc\nd\ne");
  EXPECT_EQ(parent.size(), 9u);
  EXPECT_EQ(parent.prefix(3), "a\nb");

  ScriptText copy = parent;
  copy += "f";
  EXPECT_EQ(parent, "a\nb\nc\nd\ne");
  EXPECT_EQ(copy, "a\nb\nc\nd\nef");

  ScriptText moved = std::move(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(moved.size(), 10u);
}

TEST(ScriptText, theCheckLeavesOutCheckedChildrenAndGivesTheWholeTextsLines) {
  ScriptText parent("x = 1\n");
  parent.append(checkedChild("a = 1\nb = 2\nc = 3\n"));
  parent += "y = \n";  // line 5 of the whole text, 2 of the check text
  parent.append(ScriptText("z = 1\n"));  // unchecked: compiled with the parent
  const ScriptText::CheckText check = parent.checkText();
  EXPECT_EQ(joined(check), "x = 1\ny = \nz = 1\n");

  struct Case {
    const char* message;
    const char* whole;
  };
  const Case cases[] = {
      {"[string \"x = 1...\"]:1: unexpected symbol", "[string \"x = 1...\"]:1: unexpected symbol"},
      {"[string \"x = 1...\"]:3: unexpected symbol near 'z'", "[string \"x = 1...\"]:6: unexpected symbol near 'z'"},
      {"[string \"x\"]:4: 'end' expected (to close 'function' at line 2) near <eof>",
       "[string \"x\"]:7: 'end' expected (to close 'function' at line 5) near <eof>"},
  };
  for (const Case& c : cases) EXPECT_EQ(check.wholeTextMessage(c.message), c.whole) << c.message;
}

TEST(ScriptText, deeplyNestedCodeIsCheckedWholeButCommentsAreAlwaysLeftOut) {
  ScriptText chain = checkedChild("leaf()\n");
  for (int level = 0; level < ScriptText::kDeepestCheckedInParts; ++level) {
    ScriptText outer("do\n");
    outer.append(std::move(chain));
    outer += "end\n";
    outer.markElement();
    outer.markChecked();
    chain = std::move(outer);
  }
  ScriptText parent("top()\n");
  parent.append(std::move(chain));
  ScriptText comments("-- gone\n");
  comments.markChecked();
  parent.append(std::move(comments));
  parent.markElement();
  ASSERT_GT(parent.getCodeDepth(), ScriptText::kDeepestCheckedInParts);
  const std::string check = joined(parent.checkText());
  EXPECT_NE(check.find("leaf()"), std::string::npos) << "the deep chain is compiled whole";
  EXPECT_EQ(check.find("-- gone"), std::string::npos);
}

TEST(ScriptText, aTextNestedFarDeeperThanTheStackIsWrittenCopiedAndFreed) {
  ScriptText chain("x\n");
  for (int level = 0; level < 200000; ++level) {
    ScriptText outer("(");
    outer.append(checkedChild(""));  // empty children add nothing
    outer.append(std::move(chain));
    outer.markChecked();
    chain = std::move(outer);
  }
  EXPECT_EQ(chain.size(), 200002u);
  EXPECT_EQ(chain.str().substr(199998), "((x\n");
  const ScriptText copy = chain;
  EXPECT_EQ(copy.size(), chain.size());
}

TEST(ScriptText, insertingBeforeTheLastMarkerLooksOnlyAtTheOwnTextAfterTheLastChild) {
  ScriptText merge("Merge = {\ninit = function()\n");
  merge.append(ScriptText("Member = {\nend\n}\n"));
  merge += "end\n}\ncall()\n";
  ASSERT_TRUE(merge.insertBeforeLastOwn("end\n}\n", "merge()\n"));
  EXPECT_EQ(merge, "Merge = {\ninit = function()\nMember = {\nend\n}\nmerge()\nend\n}\ncall()\n");

  ScriptText childLast("x\n");
  childLast.append(ScriptText("end\n}\n"));
  EXPECT_FALSE(childLast.insertBeforeLastOwn("end\n}\n", "merge()\n"));
}

}  // namespace
