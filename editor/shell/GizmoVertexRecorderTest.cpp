// The record of vertex drags in the object's element.
#include "editor/shell/GizmoVertexRecorder.h"

#include "engine/app/ZrvGizmoVertexEvent.h"
#include "engine/core/TimedEngineFixture.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/TestSceneObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;

// Calls the recorder directly with hand-built events, without a gizmo or a listener, and reads the
// result back from the document held by the store.
class GizmoVertexRecorderTest : public TimedEngineTest {
 protected:
  void SetUp() override {
    TimedEngineTest::SetUp();
    setupScene();
    store = ZrvSourceFiles::getInstance();
  }
  void TearDown() override {
    // Tests that never reach load, or fail in its first assertion, have no object to clear.
    if (object) object->clear();
    // The store comes from getInstance, so its document is emptied here rather than left for the
    // next test.
    store->clear();
    TimedEngineTest::TearDown();
  }
  // An object bound to the first Cube of the game.
  void load(const std::string& cube) {
    ASSERT_TRUE(store->addSourceFile("<Quillmoor3D><Level name=\"a\">" + cube + "</Level></Quillmoor3D>"));
    object = std::make_shared<TestSceneObject>("box");
    object->setXmlId(element().attribute("id").as_int());
    ASSERT_TRUE(object->getXmlNode());
  }
  // Looked up from the document on each call, so the tests see the element as it stands after the
  // latest edit.
  pugi::xml_node element() { return store->getMainSourceFile()->first_child().child("Level").child("Cube"); }
  // Events come from the loaded object unless `from` names another, which is how an object without
  // an element is tried.
  void record(const std::vector<MovedVertex>& moved, ZrvBase3D* from = nullptr) {
    recordGizmoVertices(*engine, *store,
                        std::make_shared<ZrvGizmoVertexEvent>(ZrvEventEnum::GizmoVerticesMoved,
                                                              from ? from : object.get(), moved));
  }
  std::vector<pugi::xml_node> vertices() {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node vertex : element().child("VertexList").children("Vertex")) out.push_back(vertex);
    return out;
  }

  std::shared_ptr<ZrvSourceFiles> store;
  std::shared_ptr<TestSceneObject> object;
};

// Worked through per axis: 10 - 1 = 9, 20 - 2 = 18 and 30 - (-3) = 33. The negative offset would
// expose a sign error.
TEST_F(GizmoVertexRecorderTest, aMovedVertexIsKeptRelativeToTheAxisOffset) {
  load(R"(<Cube name="Box" xAxis="1" yAxis="2" zAxis="-3"/>)");
  record({{1, 5, Ogre::Vector3(10, 20, 30)}});
  const auto recorded = vertices();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].attribute("num").as_int(), 1);
  EXPECT_EQ(recorded[0].attribute("pos").as_int(), 15);
  EXPECT_FLOAT_EQ(recorded[0].attribute("x").as_float(), 9.0f);
  EXPECT_FLOAT_EQ(recorded[0].attribute("y").as_float(), 18.0f);
  EXPECT_FLOAT_EQ(recorded[0].attribute("z").as_float(), 33.0f);
  // The new elements are numbered, carry GUIDs and are found by id.
  for (pugi::xml_node added : {element().child("VertexList"), recorded[0]}) {
    ASSERT_TRUE(added.attribute("id"));
    EXPECT_TRUE(added.attribute("guidId"));
    EXPECT_EQ(engine->getXmlNodeById(added.attribute("id").as_int()), added);
  }
  // The list and the vertex are both new and must not share a number.
  EXPECT_NE(element().child("VertexList").attribute("id").as_int(), recorded[0].attribute("id").as_int());
}

// Vertex 2 gives position 6 and meets the element loaded from the text; vertex 3 gives 9 and gets
// a new one. The second event must find that new element in the document, because the recorder
// rebuilds its index on each call.
TEST_F(GizmoVertexRecorderTest, aVertexMovedAgainReusesItsElement) {
  load(R"(<Cube name="Box"><VertexList><Vertex num="0" pos="6" x="0" y="0" z="0"/></VertexList></Cube>)");
  record({{0, 2, Ogre::Vector3(1, 1, 1)}, {0, 3, Ogre::Vector3(2, 2, 2)}});
  record({{0, 3, Ogre::Vector3(4, 4, 4)}});
  const auto recorded = vertices();
  ASSERT_EQ(recorded.size(), 2u) << "one list, one element per vertex";
  EXPECT_EQ(recorded[0].attribute("pos").as_int(), 6);
  EXPECT_FLOAT_EQ(recorded[0].attribute("x").as_float(), 1.0f);
  EXPECT_EQ(recorded[1].attribute("pos").as_int(), 9);
  EXPECT_FLOAT_EQ(recorded[1].attribute("x").as_float(), 4.0f) << "without axis attributes the origin is 0";
}

// Takes three quiet ways out in turn: an event of the base class fails the cast, an unbound object
// has no element, and an empty change list adds nothing. The serialised document must match to the
// character.
TEST_F(GizmoVertexRecorderTest, whatCannotBeRecordedChangesNothing) {
  load(R"(<Cube name="Box"/>)");
  const std::string before = store->getMainSourceFileString(false, false);
  recordGizmoVertices(*engine, *store, std::make_shared<ZrvEvent>(ZrvEventEnum::GizmoVerticesMoved));
  auto unbound = std::make_shared<TestSceneObject>("loose");
  record({{0, 1, Ogre::Vector3(1, 2, 3)}}, unbound.get());
  unbound->clear();
  record({});
  EXPECT_EQ(store->getMainSourceFileString(false, false), before) << "an empty list adds nothing either";
}

// Three times 800000000 is 2400000000, beyond the int limit of 2147483647. The entry comes first
// on purpose of the check: vertex 4 after it must still be recorded, at position 12, so one
// refused vertex does not end the loop.
TEST_F(GizmoVertexRecorderTest, aVertexTooFarIntoTheMeshForItsPositionIsLeftOutAndSaidSo) {
  load(R"(<Cube name="Box"/>)");
  record({{0, 800000000, Ogre::Vector3(1, 2, 3)}, {0, 4, Ogre::Vector3(1, 2, 3)}});
  const auto recorded = vertices();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].attribute("pos").as_int(), 12);
  EXPECT_EQ(logCount("GizmoVertexRecorder: vertex 800000000 of submesh 0 cannot be recorded"), 1);
}
