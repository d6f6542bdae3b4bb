/*
 * Runs the lookup over literal replies in two tables, one of replies that must succeed, with or
 * without an id, and one of replies that must fail with a telling error.
 */
#include "editor/shell/CloudShaderList.h"

#include <gtest/gtest.h>

using namespace Zorvane3D;

TEST(CloudShaderList, theFirstShaderNamedAlikeIgnoringCaseGivesTheIdAndAnyOtherReplyMakesANewOne) {
  struct Case {
    const char* reply;
    const char* name;
    const char* id;
  };
  // In the second row both names match and the first wins, giving 8. "Waters" and "wate" show that
  // whole names are compared, not prefixes. The row ending in id 10 puts a numeric name, a missing
  // name and a bare string before the match, and none of them may stop the scan.
  const Case cases[] = {
      {R"({"resources":[{"name":"Water","id":"7"}]})", "water", "7"},
      {R"({"resources":[{"name":"WATER","id":"8"},{"name":"water","id":"9"}]})", "Water", "8"},
      {R"({"resources":[{"name":"Fire","id":"1"},{"name":"water","id":"2"}]})", "water", "2"},
      {R"({"resources":[{"name":"Waters","id":"3"},{"name":"wate","id":"4"}]})", "water", ""},
      {R"({"resources":[{"name":7,"id":"5"},{"id":"6"},"water",{"name":"water","id":"10"}]})", "water", "10"},
      {R"({"resources":[{"name":"water"}]})", "water", ""},
      {R"({"resources":{"name":"water","id":"11"}})", "water", ""},
      {R"({"shaders":[{"name":"water","id":"12"}]})", "water", ""},
      {R"([{"name":"water","id":"13"}])", "water", ""},
      {R"({"resources":[]})", "water", ""},
      // Only ASCII letters fold: "É" and "é" stay apart.
      {R"({"resources":[{"name":"\u00c9t\u00e9","id":"14"}]})", "\xc3\xa9t\xc3\xa9", ""},
  };
  for (const Case& c : cases) {
    // Starts non-empty so that the rows expecting "" prove the id is cleared.
    std::string id = "stale";
    std::string error;
    EXPECT_TRUE(CloudShaderList::findShaderId(c.reply, c.name, id, error)) << c.reply << ": " << error;
    EXPECT_EQ(id, c.id) << c.reply;
  }
}

TEST(CloudShaderList, unreadableRepliesAndANonTextIdOfTheMatchAreErrors) {
  struct Case {
    const char* reply;
    const char* errorPart;
  };
  // A null id is an error, while an absent one in the table above is not. The comment inside the
  // third reply breaks it, since nlohmann's parser rejects comments by default.
  const Case cases[] = {
      {R"({"resources":[{"name":"water","id":17}]})", "not a string"},
      {R"({"resources":[{"name":"water","id":null}]})", "not a string"},
      {R"({"resources":[{"name":"water", /* note */ "id":"1"}]})", "parse error"},
      {"not json", "parse error"},
      {"", "parse error"},
  };
  for (const Case& c : cases) {
    std::string id;
    std::string error;
    EXPECT_FALSE(CloudShaderList::findShaderId(c.reply, "water", id, error)) << c.reply;
    // Only a fragment is compared, because the library's full message also carries details such as
    // the position.
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.reply << ": " << error;
    EXPECT_EQ(id, "");
  }
  // A numeric id of a shader of another name is never read.
  std::string id;
  std::string error;
  EXPECT_TRUE(CloudShaderList::findShaderId(R"({"resources":[{"name":"fire","id":3},{"name":"water","id":"4"}]})",
                                            "water", id, error));
  EXPECT_EQ(id, "4");
}
