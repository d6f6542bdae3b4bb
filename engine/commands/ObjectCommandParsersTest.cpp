/*
 * Compares the Lua generated for commands that act on the current object with exact text. The
 * one-line commands are wrapped in a test for model, so outside an object they do nothing. A
 * vertex list instead writes one protected call per vertex and a last one that applies them
 * together.
 */
#include "engine/commands/FlowGeneratorTestFixture.h"

#include <gmock/gmock.h>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

using ObjectCommandParsersTest = FlowGeneratorTest;

}  // namespace

TEST_F(ObjectCommandParsersTest, raysTurnsAndObjectActionsAreOneGuardedLine) {
  // RotateTowards passes the name, three angles, three flags and the step. Only "true" and "1"
  // switch a flag on: xAngle="TRUE", yAngle="yes" and zAngle="1" give 0, 0, 1. Remove ignores its
  // attributes and children.
  const struct {
    const char* xml;
    const char* lua;
  } cases[] = {
      // The schema's defaults: a ray of 100 units straight ahead.
      {R"(<AddRayCast/>)", "if model then model:addRayCast(0,0,0,0,0,-100) end\n"},
      {R"(<AddRayCast fromy="5" toy="-500" toz="0"/>)", "if model then model:addRayCast(0,5,0,0,-500,0) end\n"},
      {R"(<AddRayCast tox="1 + 2"/>)", "if model then model:addRayCast(0,0,0,1 + 2,0,-100) end\n"},
      {R"(<RotateTowards targetObject="Player" rotationX="0" rotationY="90" rotationZ="0" xAngle="false" yAngle="true" zAngle="false" step="1"/>)",
       "if model then model:RotateTowards(\"Player\",0,90,0,0,1,0,1) end\n"},
      // An absent flag is the schema's: the look-at angle about y alone.
      {R"(<RotateTowards/>)", "if model then model:RotateTowards(\"\",0,0,0,0,1,0,1) end\n"},
      {R"(<RotateTowards targetObject="a\&quot;b" rotationY="12.5" xAngle="TRUE" yAngle="yes" zAngle="1"/>)",
       "if model then model:RotateTowards(\"a\\\\\\\"b\",0,12.500000,0,0,0,1,1) end\n"},
      {R"(<Remove anything="1"><Increment var="n"/></Remove>)", "if model then model:remove() end\n"},
      {R"(<removeAllRays/>)", "if model then model:removeAllRays() end\n"},
      {R"(<ResetCollision/>)", "if model then model:resetCollision() end\n"},
      {R"(<StopMotion/>)", "if model then model:stopMotion() end\n"},
  };
  for (const auto& row : cases) {
    const std::string lua = scriptOf(row.xml).script.str();
    EXPECT_EQ(lua, row.lua) << row.xml;
    EXPECT_EQ(luacCheck(lua), "") << row.xml;
  }
}

TEST_F(ObjectCommandParsersTest, aVertexListQueuesEveryFiniteVertexThenAppliesThemTogether) {
  EXPECT_EQ(scriptOf(R"(<VertexList>
      <Vertex num="0" pos="12" x="1" y="2.5" z="-0.25"/>
      <Vertex num="1" pos="3" x="0" y="0" z="0"/>
    </VertexList>)")
                .script.str(),
            "safeCall(function() model:setCustomVertex(0, 4, 1.000000, 2.500000, -0.250000) end)\n"
            "safeCall(function() model:setCustomVertex(1, 1, 0.000000, 0.000000, 0.000000) end)\n"
            "safeCall(function() model:updateCustomVertices() end)\n");
  // The vertex index is pos divided by 3 and cut towards zero: 13 gives 4, -2 gives 0 and -3 gives
  // -1. Coordinates are written with six decimals and no exponent, so 1e10 is spelled out and a
  // tiny negative value becomes -0.000000.
  const struct {
    const char* vertex;
    const char* call;
  } cases[] = {
      {R"(pos="13" x="1e10")", "setCustomVertex(0, 4, 10000000000.000000, 0.000000, 0.000000)"},
      {R"(num="-1" pos="-2" y="0.0000001")", "setCustomVertex(-1, 0, 0.000000, 0.000000, 0.000000)"},
      {R"(pos="-3" z="-0.0000001")", "setCustomVertex(0, -1, 0.000000, 0.000000, -0.000000)"},
  };
  for (const auto& row : cases) {
    const std::string xml = "<VertexList><Vertex " + std::string(row.vertex) + "/></VertexList>";
    EXPECT_THAT(scriptOf(xml).script.str(), ::testing::StartsWith("safeCall(function() model:" + std::string(row.call)))
        << xml;
  }
  for (const char* xml : {"<VertexList/>", R"(<VertexList><Point x="1"/></VertexList>)",
                          R"(<VertexList><Vertex x="nan"/><Vertex y="inf"/><Vertex z="-INF"/></VertexList>)"}) {
    // A vertex with a coordinate that is not finite is dropped whole. When no vertex is left, the
    // applying call is left out too.
    EXPECT_EQ(scriptOf(xml).script.str(), "") << xml;
  }
}
