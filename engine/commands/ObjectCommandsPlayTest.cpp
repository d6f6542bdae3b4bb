// Games whose objects react to keys, contacts and rays and are pushed,
// turned, reshaped, stopped and removed, played on the headless timed
// engine at 60 frames a second with the shipped schema.
#include "engine/core/DocumentPlayFixture.h"
#include "engine/input/ZrvInputQueue.h"
#include "engine/scene/ZrvBase3D.h"

#include <gmock/gmock.h>

#include <OgreVector.h>
#include <btBulletDynamicsCommon.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

namespace {

// Drives real games and reads the outcome from Lua variables or from the physics bodies. Time
// passes only through frame, so counts of frames are exact, and a command run by call can be
// checked before the world moves on.
class ObjectCommandsPlayTest : public DocumentPlayTest {
 protected:
  void TearDown() override {
    stopGame();
    DocumentPlayTest::TearDown();
  }
  // Frames until `condition` (Lua) holds, at most `limit`; the count run.
  int framesUntil(const std::string& condition, int limit) {
    // The condition is tested before each frame, so 0 means that it already held. A result equal
    // to the limit means that it was not seen in time, which is why callers expect less than the
    // limit.
    for (int count = 0; count < limit; ++count) {
      if (eval(condition) == "true") return count;
      frame();
    }
    return limit;
  }
  // Runs every function of the game of that name, as a call does.
  void call(const std::string& function) {
    // One name can stand for several functions, held as a list, so all of them run in order. The
    // name is pasted between single quotes and must not contain one.
    run("for _, f in ipairs(main.globalVars.functions['" + function + "']) do f:event({}) end");
  }
  ZrvBase3D& object(const std::string& name) {
    ZrvBase3D* found = engine->getModelByName(name);
    // Throwing lets the helper return a reference, and a misspelt name ends the test with a clear
    // message.
    if (!found) throw std::runtime_error("no object " + name);
    return *found;
  }
};

}  // namespace

TEST_F(ObjectCommandsPlayTest, aFallingCubeFindsTheFloorAndOnlyTheFirstRayTestOfAPassSeesItsHit) {
  playDocument(R"(<Plane name="floor" width="2000" height="2000" static="1" collision="1"/>
    <Cube name="Box" y="200" collision="1">
      <AddRayCast toy="-1000" toz="0"/>
      <Loop maxFps="0">
        <IfCollision name="floor"><Increment var="touching"/></IfCollision>
        <IfRayHit name="floor"><Increment var="first"/></IfRayHit>
        <IfRayHit name="floor"><Increment var="second"/></IfRayHit>
      </Loop>
    </Cube>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  // At 60 frames a second, 120 frames are the 2 s in which the cube has to fall from 200 to the
  // floor.
  EXPECT_LT(framesUntil("touching ~= nil", 120), 120) << "no contact within 2 s";
  // std::stoi throws on "nil", so this line needs the ray to have hit before now; at 1000 units
  // down it reaches the floor during the fall.
  const int before = std::stoi(eval("first"));
  for (int index = 0; index < 30; ++index) frame();
  // The loop runs on every frame, so 30 frames must add exactly 30 hits. The second test in the
  // same pass stays nil because the first one has used up the hit.
  EXPECT_EQ(std::stoi(eval("first")) - before, 30);
  EXPECT_EQ(eval("second"), "nil");
}

TEST_F(ObjectCommandsPlayTest, aRayThroughACollidingGroupMakesIfRayHitTrueForTheGroup) {
  playDocument(R"(<Group name="Pack" y="-300" static="1" collision="1" subModelCollision="1"><Cube name="Inner"/></Group>
    <Cube name="Caster" static="1" collision="1">
      <AddRayCast toy="-1000" toz="0"/>
      <Loop maxFps="0"><IfRayHit name="Pack"><Increment var="hits"/></IfRayHit></Loop>
    </Cube>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  ASSERT_NE(object("Pack").getRigidBody(), nullptr);
  // The ray points at the group 300 units below, within its length of 1000. The hit has to be
  // reported under the group's name and not under that of the cube inside it.
  EXPECT_LT(framesUntil("hits ~= nil", 30), 30) << "the group was never reported";
}

TEST_F(ObjectCommandsPlayTest, pushesChangeTheVelocityAtOnceOrFrameByFrameAndStopAndRemoveActAtOnce) {
  playDocument(R"(<Cube name="Box" y="5000" collision="1">
      <Function name="kick"><Impulse y="1" power="3"/></Function>
      <Function name="halt"><StopMotion/></Function>
      <Function name="drop"><Remove/></Function>
    </Cube>
    <Cube name="Lifted" x="1000" y="5000" collision="1"><Loop maxFps="0"><Force y="1" power="10"/></Loop></Cube>
    <Cube name="Falling" x="2000" y="5000" collision="1"/>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  frame();
  btRigidBody* body = object("Box").getRigidBody();
  ASSERT_NE(body, nullptr);
  // The cube is already falling, so its speed is noted first and only the change is compared. No
  // frame runs between the call and the reading, so gravity adds nothing to the 3 * 200 = 600.
  const float falling = body->getLinearVelocity().y();
  call("kick");
  // 200 scene units a second per unit of power on a body of mass 1.
  EXPECT_NEAR(body->getLinearVelocity().y() - falling, 600.0f, 0.01f);
  call("halt");
  EXPECT_EQ(body->getLinearVelocity(), btVector3(0, 0, 0));

  // Pushed up on every frame, through all of the frame's physics steps, the
  // cube rises while its free twin falls.
  for (int index = 0; index < 30; ++index) frame();
  // Both cubes started at a height of 5000, so after half a second the one without a force shows
  // what gravity alone does.
  EXPECT_GT(object("Lifted").getY(), 5000.0f);
  EXPECT_GT(object("Lifted").getLinearVelocityY(), 0.0f);
  EXPECT_LT(object("Falling").getY(), 5000.0f);

  call("drop");
  // The object is gone right after the call, before another frame. The frame that follows must not
  // try to remove it again and log an error.
  EXPECT_EQ(engine->getModelByName("Box"), nullptr);
  frame();
  EXPECT_EQ(logCount("Error removing object"), 0);
}

TEST_F(ObjectCommandsPlayTest, turningTowardsAnObjectAlongXAddsTheFixedAngle) {
  // The target lies along x, a look-at angle of 90. Turner adds 0 and stays at 90, and Offset adds
  // 90 to reach 180. Fixed has the y flag off, so it takes 45 as it is and drops both the look-at
  // angle and its own starting 30.
  playDocument(R"(<Cube name="Target" x="500"/>
    <Cube name="Turner"><RotateTowards targetObject="Target"/></Cube>
    <Cube name="Offset"><RotateTowards targetObject="Target" rotationY="90" yAngle="1"/></Cube>
    <Cube name="Fixed" rotationY="30"><RotateTowards targetObject="Target" rotationY="45" yAngle="0"/></Cube>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  EXPECT_NEAR(object("Turner").getRotationY(), 90.0f, 0.01f);
  // A half turn can be reported as 180 or as -180, so the sign is left out.
  EXPECT_NEAR(std::abs(object("Offset").getRotationY()), 180.0f, 0.01f);
  EXPECT_NEAR(object("Fixed").getRotationY(), 45.0f, 0.01f);
}

TEST_F(ObjectCommandsPlayTest, aVertexListMovesItsVerticesAndSkipsOnesThatAreNoNumbers) {
  playDocument(R"(<Cube name="Edited"><VertexList>
      <Vertex num="0" pos="12" x="1" y="2.5" z="-0.25"/>
      <Vertex num="1" pos="3" x="0" y="0" z="0"/>
    </VertexList></Cube>
    <Cube name="Kept" x="300"><VertexList><Vertex num="0" pos="12" x="nan" y="1" z="1"/></VertexList></Cube>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  Ogre::Vector3 moved;
  // The list's pos="12" is vertex 4, as three coordinates make one vertex.
  ASSERT_TRUE(object("Edited").getVertexLocalPosition(0, 4, moved));
  EXPECT_EQ(moved, Ogre::Vector3(1.0f, 2.5f, -0.25f));
  Ogre::Vector3 kept;
  ASSERT_TRUE(object("Kept").getVertexLocalPosition(0, 4, kept));
  EXPECT_NE(kept, Ogre::Vector3(1.0f, 2.5f, -0.25f));
  // One coordinate that is no number drops the whole vertex, even though y and z are valid, so
  // nothing is recorded on this cube.
  EXPECT_TRUE(object("Kept").getCustomVertices().empty());
}

TEST_F(ObjectCommandsPlayTest, objectCommandsOutsideEveryObjectDoNothingAndTheGameGoesOn) {
  // There is no current object at the top level, so the commands have nothing to act on. The cube
  // after them shows that building the document went on.
  playDocument(R"(<Force y="1"/><Impulse/><Remove/><StopMotion/><AddRayCast/><removeAllRays/><ResetCollision/>
    <RotateTowards targetObject="Camera"/><IfCollision><Increment var="hit"/></IfCollision>
    <IfRayHit><Increment var="ray"/></IfRayHit>
    <Cube name="After"/>)");
  EXPECT_EQ(luaErrors(), std::vector<std::string>{});
  EXPECT_NE(engine->getModelByName("After"), nullptr);
  EXPECT_EQ(eval("hit"), "nil");
  EXPECT_EQ(eval("ray"), "nil");
}

TEST_F(ObjectCommandsPlayTest, aRayAddedOnEveryPassIsHeldOnce) {
  playDocument(R"(<Cube name="Caster" collision="1"><Loop maxFps="0"><AddRayCast/></Loop></Cube>)");
  for (int index = 0; index < 600; ++index) frame();
  // The loop adds the same ray on each of 600 frames. Were equal rays not merged, the object would
  // hold hundreds and test each of them.
  EXPECT_EQ(object("Caster").getRayCasts().size(), 1u);
}

TEST_F(ObjectCommandsPlayTest, aKeyConditionCountsTenTapsThatArriveInOneFrame) {
  // held remembers whether the last pass saw the key down, so a tap counts only on the change from
  // up to down. Ten taps therefore need the loop to see the key released between them.
  playDocument(R"(<Set var="held" value="0"/><Set var="taps" value="0"/><Loop maxFps="0">
    <IfKey key="a"><If var="held" eq="0"><Increment var="taps"/></If><Set var="held" value="1"/>
      <Else><Set var="held" value="0"/></Else></IfKey></Loop>)");
  frame();
  // Ten presses and releases between two frames, as the window hands them over.
  for (int tap = 0; tap < 10; ++tap) {
    for (const bool down : {true, false}) {
      OgreBites::Event event{};
      event.key.type = down ? OgreBites::KEYDOWN : OgreBites::KEYUP;
      event.key.keysym.sym = 'a';
      engine->getInputQueue().push(event);
    }
  }
  // The events arrive together but have to be spread over several passes, so the count may take
  // many frames to reach 10.
  EXPECT_LT(framesUntil("taps == 10", 200), 200) << "taps counted: " << eval("taps");
  // A few more frames show that no tap is counted twice once the queue has run out.
  for (int index = 0; index < 5; ++index) frame();
  EXPECT_EQ(eval("taps"), "10");
}

TEST_F(ObjectCommandsPlayTest, aKeyConditionRunsWhileTheKeyIsHeld) {
  playDocument(R"(<Loop maxFps="0"><Increment var="passes"/><IfKey key="Space"><Increment var="held"/></IfKey></Loop>)");
  for (int index = 0; index < 5; ++index) frame();
  EXPECT_EQ(eval("held"), "nil");
  engine->dispatchSyntheticKey(' ', 0, true);
  // No frame runs between the key press and this reading, so the passes counted from here are
  // exactly those made with the key down.
  const int before = std::stoi(eval("passes"));
  for (int index = 0; index < 10; ++index) frame();
  engine->dispatchSyntheticKey(' ', 0, false);
  EXPECT_EQ(eval("held"), std::to_string(std::stoi(eval("passes")) - before));
  for (int index = 0; index < 5; ++index) frame();
  // After the release the passes go on but held stays at 10, one for each of the ten frames.
  EXPECT_EQ(eval("held"), "10");
}
