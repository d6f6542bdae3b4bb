/*
 * Checks the Lua generated for a SubModel element in two ways: as text against one fixed block,
 * and by running the whole program against mocks that record calls and prints. Each test loads a
 * small XML document first, then generates or runs. The run tests rely on the order of the
 * records, since the submodel copies from its parent before it is initialised and attached.
 */
#include "engine/script/SubModelParser.h"

#include "engine/script/ElementGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using SubModelParserTest = ElementGeneratorTest;

// The gizmoEnabled line and the closing blank line do not come from emitInitAndAddToScene, so the
// block also fixes what stands directly around its output. In Lua 0 counts as true, so the first
// line gives 0 while running and 1 otherwise.
constexpr const char* kBlock =
    "model.gizmoEnabled = isRunning() and 0 or 1\n"
    "if self.parent and self.parent.model and self.parent.model.fileName then\n"
    "model.fileName = self.parent.model.fileName\n"
    "if model.texture == '' or model.texture == nil then\n"
    "model.texture = self.parent.model.texture\n"
    "end\n"
    "if self.parent.model.alpha ~= nil and self.parent.model.alpha < 1 then\n"
    "model.alpha = self.parent.model.alpha\n"
    "end\n"
    "end\n"
    "model:init()\n"
    "model:addToScene(self.parentNode)\n"
    "\n";

TEST_F(SubModelParserTest, everySubModelGetsTheSameBlockWhateverItsAttributes) {
  for (const char* attributes : {"", R"(texture="a" alpha="0.2" subModelNumber="3")", R"(fileName="x.mesh")"}) {
    load(std::string(R"(<Quillmoor3D><Model><SubModel id="2" )") + attributes + "/></Model></Quillmoor3D>");
    EXPECT_THAT(generate("2").script, HasSubstr(kBlock)) << attributes;
  }
}

TEST_F(SubModelParserTest, theSubModelTakesFileTextureAndTransparencyFromItsModel) {
  struct Case {
    const char* model;
    const char* subModel;
    const char* result;  // file name, texture and alpha the submodel ends with
  };
  // The parent's alpha is taken only below 1: 0.5 replaces the submodel's 1, while a parent's 1
  // leaves its 0.3. An empty file name is still true in Lua, so the fifth case copies texture and
  // alpha; the sixth has no file name and copies nothing.
  const Case cases[] = {
      {R"(fileName="robot.mesh" texture="wood" alpha="0.5")", R"(alpha="1" texture="")",
       "print robot.mesh wood 0.5"},
      {R"(fileName="robot.mesh" texture="wood" alpha="1")", R"(alpha="0.3")", "print robot.mesh wood 0.3"},
      {R"(fileName="robot.mesh" texture="wood")", R"(texture="own" alpha="0.3")",
       "print robot.mesh own 0.3"},
      {R"(fileName="robot.mesh" texture="")", R"(texture="")", "print robot.mesh  nil"},
      {R"(fileName="" texture="wood" alpha="0.25")", "", "print  wood 0.25"},
      {R"(texture="wood" alpha="0.25")", R"(texture="own")", "print nil own nil"},
  };
  for (const Case& c : cases) {
    load(std::string(R"(<Quillmoor3D><Model id="1" )") + c.model + R"(><SubModel id="2" )" + c.subModel +
         "/></Model></Quillmoor3D>");
    // The appended print runs after the program, so its record is the last one.
    const std::vector<std::string> calls =
        runWithMocks(program() + "\nlocal s = objects[2]\nprint(s.fileName, s.texture, s.alpha)");
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), c.result) << c.model << " / " << c.subModel;
  }
}

TEST_F(SubModelParserTest, atTheTopLevelOnlyInitAndAttachmentTakeEffect) {
  // The block's outer test fails here, so no file name is assigned and the submodel keeps its own
  // texture.
  load(R"(<Quillmoor3D><Level name="L"><SubModel id="2" texture="t"/></Level></Quillmoor3D>)");
  EXPECT_THAT(runWithMocks(program()),
              ElementsAre("addLevel(\"L\")", "SubModel.new()", "SubModel.level = \"L\"", "SubModel.xmlId = 2",
                          "SubModel.texture = \"t\"", "SubModel.gizmoEnabled = 1", "SubModel:init()",
                          "SubModel:addToScene(nil)"));
}

TEST_F(SubModelParserTest, afterChildrenAttributesOverrideWhatTheBlockCopied) {
  load(R"(<Quillmoor3D><Model id="1" fileName="robot.mesh"><SubModel id="2" fileName="own.mesh"/></Model>
          </Quillmoor3D>)");
  const std::vector<std::string> calls = runWithMocks(program());
  // Cuts off the enclosing model's calls; if SubModel.new() were not recorded, the range would be
  // empty and the match would fail.
  const std::vector<std::string> subModel(std::find(calls.begin(), calls.end(), "SubModel.new()"), calls.end());
  // The parent has no texture, so the copy assigns nil. The element's own file name comes after
  // attachment and is the value that stays.
  EXPECT_THAT(subModel, ElementsAre("SubModel.new()", "SubModel.level = \"\"", "SubModel.xmlId = 2",
                                    "SubModel.gizmoEnabled = 1", "SubModel.fileName = \"robot.mesh\"",
                                    "SubModel.texture = nil", "SubModel:init()", "SubModel:addToScene(\"node1\")",
                                    "SubModel.fileName = \"own.mesh\""));
}

}  // namespace
