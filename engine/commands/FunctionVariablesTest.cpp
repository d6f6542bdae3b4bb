#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// A Function's body and the variables of the level it stands in, run on the
// engine's stand-ins in both forms of the program: the plain one and the
// coroutine one Play and the compiler use. What a body changes is read back
// through the labels it sets, and a global of the variable's name must stay
// unset.
class FunctionVariablesTest : public FlowGeneratorTest {
 protected:
  // Runs every function registered under `name` as a screen object's click
  // does: each entry's event with a fresh table.
  static std::string callTwice(const std::string& name) {
    return "(function() for _ = 1, 2 do for _, f in ipairs(main.globalVars.functions['" + name +
           "'] or {}) do f:event({}) end end return 'called' end)()";
  }

  std::vector<std::string> readBacks(const std::string& lua, const std::vector<std::string>& expressions) {
    return valuesAfterMocks(lua, {"Label"}, expressions);
  }

  // The coroutine form's program, run to its end.
  std::string coroutineProgram(const std::string& xml) {
    const ScriptResult result = compiled(xml);
    EXPECT_EQ(luacCheck(result.coroutineScript), "") << result.coroutineScript;
    return result.coroutineScript + "\nwhile coroutine.status(main.co) ~= 'dead' do assert(coroutine.resume(main.co)) end\n";
  }

  std::string plainProgram(const std::string& xml) {
    load(xml);
    return program();
  }
};

struct Case {
  const char* name;
  // The game: labels with ids 1 and 2 show what the bodies counted.
  const char* body;
  // The function a click runs (twice), or empty for the game's own calls.
  const char* clicked;
  const char* first;
  const char* second;
};

// A body that counts `score` and shows it on label `label`.
#define ADD_ONE(function, label)                                                                \
  "<Function name=\"" function "\"><Increment var=\"score\"/><Set var=\"" label ".text\" value=\"'Score: ' .. score\"/></Function>"

const Case kCases[] = {
    {"the variable before the function",
     "<Level name=\"one\"><Label id=\"1\" name=\"shown\" text=\"Score: 0\"/><Var var=\"score\" value=\"0\"/>" ADD_ONE(
         "addOne", "shown") "</Level>",
     "addOne", "Score: 2", "nil"},
    {"the variable after the function",
     "<Level name=\"one\"><Label id=\"1\" name=\"shown\" text=\"Score: 0\"/>" ADD_ONE(
         "addOne", "shown") "<Var var=\"score\" value=\"10\"/></Level>",
     "addOne", "Score: 12", "nil"},
    {"calls before and after the function, the variable last",
     "<Level name=\"one\"><Label id=\"1\" name=\"shown\" text=\"Score: 0\"/><Call funcName=\"addOne\"/>" ADD_ONE(
         "addOne", "shown") "<Call funcName=\"addOne\"/><Var var=\"score\" value=\"5\"/><Call funcName=\"addOne\"/></Level>",
     "", "Score: 6", "nil"},
    {"a function in a nested block, the variable of its level",
     "<Level name=\"one\"><Label id=\"1\" name=\"shown\" text=\"Score: 0\"/><If var=\"1\" eq=\"1\">" ADD_ONE(
         "addOne", "shown") "</If><Var var=\"score\" value=\"3\"/></Level>",
     "addOne", "Score: 5", "nil"},
    {"a variable of the function's own block hides the level's",
     "<Level name=\"one\"><Label id=\"1\" name=\"shown\" text=\"Score: 0\"/><Label id=\"2\" name=\"inner\" text=\"\"/>"
     "<Var var=\"score\" value=\"1\"/><If var=\"1\" eq=\"1\">" ADD_ONE(
         "addInner", "inner") "<Var var=\"score\" value=\"20\"/></If>" ADD_ONE("addOne", "shown") "</Level>",
     "addInner", "Score: 0", "Score: 22"},
    {"two levels, each with its own variable of the name",
     "<Level name=\"one\"><Label id=\"1\" name=\"first\" text=\"\"/>" ADD_ONE(
         "addFirst", "first") "<Var var=\"score\" value=\"100\"/><Call funcName=\"addFirst\"/></Level>"
     "<Level name=\"two\"><Label id=\"2\" name=\"second\" text=\"\"/><Var var=\"score\" value=\"0\"/>" ADD_ONE(
         "addSecond", "second") "<Call funcName=\"addSecond\"/><Call funcName=\"addSecond\"/></Level>",
     "", "Score: 101", "Score: 2"},
    {"a variable of the game's root",
     "<Label id=\"1\" name=\"shown\" text=\"Score: 0\"/>" ADD_ONE("addOne", "shown") "<Var var=\"score\" value=\"0\"/>",
     "addOne", "Score: 2", "nil"},
};

}  // namespace

TEST_F(FunctionVariablesTest, aFunctionsBodyReachesTheVariablesOfItsLevelWhateverTheOrder) {
  for (const Case& c : kCases) {
    const std::string xml = std::string("<Quillmoor3D>") + c.body + "</Quillmoor3D>";
    const std::string clicks = *c.clicked ? callTwice(c.clicked) : "'no clicks'";
    for (const bool coroutine : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (coroutine ? ", coroutine form" : ", plain form"));
      const std::string lua = coroutine ? coroutineProgram(xml) : plainProgram(xml);
      const std::vector<std::string> values =
          readBacks(lua, {clicks, "objects[1].text", "objects[2] and objects[2].text", "rawget(_G, 'score')"});
      ASSERT_EQ(values.size(), 4u);
      EXPECT_EQ(values[1], c.first);
      EXPECT_EQ(values[2], c.second);
      EXPECT_EQ(values[3], "nil") << "the body raised a global";
    }
  }
}

TEST_F(FunctionVariablesTest, aFunctionUsingAVariableNoLevelDeclaresIsAnErrorOfTheFunction) {
  struct Marked {
    const char* body;
    // The Function said of, and the variables said, in order.
    const char* function;
    std::vector<std::string> undeclared;
  };
  const Marked cases[] = {
      {"<Level name=\"one\"><Function name=\"addOne\"><Increment var=\"score\"/><Set var=\"score\" value=\"1\"/>"
       "<If var=\"lives\" eq=\"0\"/></Function></Level>",
       "addOne", {"score", "lives"}},
      {"<Level name=\"one\"><Function name=\"addOne\"><Increment var=\"score\"/></Function>"
       "<Var var=\"score\" value=\"0\"/></Level>",
       "addOne", {}},
      {"<Var var=\"score\"/><Level name=\"one\"><If var=\"1\" eq=\"1\"><Function name=\"addOne\">"
       "<For var=\"i\" from=\"1\" to=\"2\"><Increment var=\"i\"/><Increment var=\"score\"/></For>"
       "<Var var=\"own\"/><Increment var=\"own\"/></Function></If></Level>",
       "addOne", {}},
      // Objects, their properties and the game's own names are no variables.
      {"<Level name=\"one\"><Label name=\"shown\"/><Function name=\"addOne\"><Set var=\"shown.text\" value=\"'a'\"/>"
       "<Set var=\"shown\" value=\"1\"/><Increment var=\"camera.x\"/><Increment var=\"engine\"/></Function></Level>",
       "addOne", {}},
      // A Function inside another says so of its own body alone.
      {"<Level name=\"one\"><Function name=\"outer\"><Var var=\"kept\"/><Function name=\"inner\">"
       "<Increment var=\"kept\"/><Increment var=\"lost\"/></Function></Function></Level>",
       "inner", {"lost"}},
  };
  for (const Marked& c : cases) {
    SCOPED_TRACE(c.body);
    const ScriptResult result = compiled(std::string("<Quillmoor3D>") + c.body + "</Quillmoor3D>");
    std::vector<std::string> said;
    for (const ScriptError& error : result.errors) {
      EXPECT_STREQ(error.node.name(), "Function");
      said.push_back(error.message);
    }
    std::vector<std::string> expected;
    for (const std::string& name : c.undeclared) {
      expected.push_back("Function '" + std::string(c.function) + "' uses the variable '" + name +
                         "', which no level declares; add a Var '" + name + "' to its level");
    }
    EXPECT_EQ(said, expected);
  }
}

// The editor's check of an edited block generates it alone and hears its
// errors: a Function is marked until its level declares what it counts.
TEST_F(FunctionVariablesTest, theCheckOfAnEditedFunctionMarksItUntilItsLevelDeclaresTheVariable) {
  std::vector<std::string> heard;
  parser->setErrorsListener([&heard](pugi::xml_node, const std::vector<ScriptError>& errors) {
    for (const ScriptError& error : errors) heard.push_back(std::string(error.node.name()) + ": " + error.message);
  });
  load(R"(<Quillmoor3D><Level name="one"><Function id="f" name="addOne"><Increment var="score"/></Function>
    </Level></Quillmoor3D>)");
  pugi::xml_node function = byId("f");
  parser->parseSingleNode(function);
  EXPECT_EQ(heard, std::vector<std::string>{"Function: Function 'addOne' uses the variable 'score', which no level "
                                            "declares; add a Var 'score' to its level"});
  heard.clear();
  pugi::xml_node var = function.parent().append_child("Var");
  var.append_attribute("var") = "score";
  parser->parseSingleNode(function);
  EXPECT_EQ(heard, std::vector<std::string>{});
  parser->setErrorsListener({});
}
