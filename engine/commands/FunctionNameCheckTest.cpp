/*
 * Compiles small game documents and checks which elements are reported for naming a function that
 * no Function in the document holds. The fixture supplies the parser, the loaded document and the
 * lookup by id, and missingOf reduces a list of errors to short texts that can be compared whole.
 * The first two tests generate a complete document at once; the last generates single elements
 * between renames, gathering errors through the parser's listener.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"
#include "engine/script/FunctionNameCheck.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// The errors of the rule for attributes that name a function, as
// "element attribute=name", in document order.
std::vector<std::string> missingOf(const std::vector<ScriptError>& errors) {
  // A Call with funcName="addOne" that finds nothing becomes "Call funcName=addOne".
  std::vector<std::string> said;
  for (const ScriptError& error : errors) {
    // Only messages that begin with this text are kept, so other errors, such as the one for a
    // Function without a name, do not disturb the comparison.
    if (error.message.rfind("no Function is named '", 0) != 0) continue;
    // The name is read back from the element through the attribute the error points at, so an
    // error carrying the wrong attribute would fail the comparison too.
    const char* named = error.node.attribute(error.attribute.c_str()).value();
    said.push_back(std::string(error.node.name()) + " " + error.attribute + "=" + named);
  }
  return said;
}

class FunctionNameCheckTest : public FlowGeneratorTest {};

}  // namespace

TEST_F(FunctionNameCheckTest, anAttributeNamingAFunctionThatNoFunctionOfTheDocumentHoldsIsAnErrorOfItsElement) {
  struct Case {
    const char* name;
    const char* game;
    std::vector<std::string> missing;
  };
  // An empty list means no error of this rule. The cases cover position (a Function later, nested
  // or in another level), several kinds of caller, and names that are empty or differ only in
  // case.
  const Case cases[] = {
      {"a Call of a Function of its level",
       R"(<Level name="one"><Function name="addOne"/><Call funcName="addOne"/></Level>)", {}},
      {"a Call of a name no Function holds",
       R"(<Level name="one"><Function name="addTwo"/><Call funcName="addOne"/></Level>)", {"Call funcName=addOne"}},
      {"a Call before a Function that registers later, in an If",
       R"(<Level name="one"><Call funcName="late"/><If var="1" eq="1"><Function name="late"/></If></Level>)", {}},
      {"a Function of another level",
       R"(<Level name="one"><Call funcName="addOne"/><Button name="b" onClick="addOne"/></Level>)"
       R"(<Level name="two"><Function name="addOne"/></Level>)",
       {}},
      {"a Button's onClick held", R"(<Function name="addOne"/><Button name="b" onClick="addOne"/>)", {}},
      {"a Button's onClick missing", R"(<Function name="addTwo"/><Button name="b" onClick="addOne"/>)",
       {"Button onClick=addOne"}},
      {"a List's Call held",
       R"(<Function name="addOne"/>)"
       R"(<List name="l"><IfMouse eventType="Click"><Call funcName="addOne"/></IfMouse></List>)",
       {}},
      {"a List's Call missing: the Call is said, not the List",
       R"(<List name="l"><IfMouse eventType="Click"><Call funcName="addOne"/></IfMouse></List>)",
       {"Call funcName=addOne"}},
      {"a Video's events, each for itself",
       R"(<Function name="ended"/><Video name="v" onVideoStart="started" onVideoEnd="ended"/>)",
       {"Video onVideoStart=started"}},
      {"a Call inside the Function it names", R"(<Function name="again"><Call funcName="again"/></Function>)", {}},
      {"a name not picked yet", R"(<Call funcName=""/><Button name="b" onClick=""/>)", {}},
      {"a Function without a name holds none", R"(<Function/><Call funcName="x"/>)", {"Call funcName=x"}},
      {"names are compared as written", R"(<Function name="addOne"/><Call funcName="addone"/>)",
       {"Call funcName=addone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScriptResult result = compiled(std::string("<Quillmoor3D>") + c.game + "</Quillmoor3D>");
    EXPECT_EQ(missingOf(result.errors), c.missing);
  }
}

TEST_F(FunctionNameCheckTest, theErrorNamesTheFunctionLookedFor) {
  const ScriptResult result =
      compiled(R"(<Quillmoor3D><Function name="addTwo"/><Call funcName="addOne"/></Quillmoor3D>)");
  // Stops the test here unless there is exactly one error, since the lines below index the first
  // one.
  ASSERT_EQ(result.errors.size(), 1u);
  EXPECT_EQ(result.errors[0].message,
            "no Function is named 'addOne', so nothing runs; pick another or name a Function 'addOne'");
  EXPECT_EQ(result.errors[0].attribute, "funcName");
}

// The editor checks an edited block alone: a caller checked after its
// Function was renamed is marked, and mended when the name comes back.
TEST_F(FunctionNameCheckTest, aCallerCheckedAloneIsJudgedByTheWholeDocument) {
  // Errors pile up here over successive parses until the list is cleared, so each expectation
  // covers every parse since the last clear.
  std::vector<std::string> heard;
  parser->setErrorsListener([&heard](pugi::xml_node, const std::vector<ScriptError>& errors) {
    for (const std::string& missing : missingOf(errors)) heard.push_back(missing);
  });
  // The callers stand in level one and the Function in level two, so checking a caller against its
  // own level alone would mark it wrongly.
  load(R"(<Quillmoor3D><Level name="one"><Call id="c" funcName="addOne"/>
    <Button id="b" name="b" onClick="addOne"/></Level>
    <Level name="two"><Function id="f" name="addOne"/></Level></Quillmoor3D>)");
  pugi::xml_node call = byId("c");
  pugi::xml_node button = byId("b");
  parser->parseSingleNode(call);
  parser->parseSingleNode(button);
  EXPECT_EQ(heard, std::vector<std::string>{});
  // The name changes in the loaded tree without a new load, so the next parse must see the current
  // names and not ones gathered earlier.
  byId("f").attribute("name") = "addTwo";
  parser->parseSingleNode(call);
  parser->parseSingleNode(button);
  EXPECT_EQ(heard, (std::vector<std::string>{"Call funcName=addOne", "Button onClick=addOne"}));
  heard.clear();
  byId("f").attribute("name") = "addOne";
  parser->parseSingleNode(call);
  EXPECT_EQ(heard, std::vector<std::string>{});
  // The listener refers to the local list, so it is taken off before that list goes out of scope.
  parser->setErrorsListener({});

  FunctionNameCheck check(*parser->schema, call);
  EXPECT_TRUE(check.namesAFunction(call));
  EXPECT_TRUE(check.namesAFunction(button));
  // The Function is no caller, although its own name attribute holds "addOne" just as the callers'
  // attributes do.
  EXPECT_FALSE(check.namesAFunction(byId("f")));
}
