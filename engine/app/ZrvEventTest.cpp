/*
 * Checks the event base class and some of the classes derived from it: the type list, the
 * numbering, the callback, the conversion of mouse coordinates and the independence of carried
 * data from the caller's variables. No bus is involved; the events are constructed and read
 * directly.
 */
#include "engine/app/ZrvEvent.h"

#include "engine/app/ZrvGizmoVertexEvent.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/app/ZrvSkyBoxEvent.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

using namespace Zorvane3D;

// Fails when an enum value is added without adjusting the count here.
TEST(ZrvEvent, typesAreTheTwentyNineValuesInOrder) {
  const auto types = ZrvEvent::getTypes();
  ASSERT_EQ(types.size(), 29u);
  for (int value = 0; value < 29; ++value) {
    EXPECT_EQ(static_cast<int>(types[value]), value);
  }
  EXPECT_EQ(types.back(), ZrvEventEnum::GameXmlApplied);
}

// Compares ids relative to the first one, because the counter is shared by the process and earlier
// tests may already have advanced it. The mouse event in the middle shows that derived classes
// draw from the same sequence.
TEST(ZrvEvent, eachConstructedEventTakesTheNextId) {
  const ZrvEvent first(ZrvEventEnum::WindowResized);
  const ZrvMouseEvent second(ZrvEventEnum::MouseMoved, 0, 0, 0, 0, 0, 0, OgreBites::BUTTON_LEFT);
  const ZrvEvent third(ZrvEventEnum::GizmoDetached);
  EXPECT_EQ(second.getEventId(), first.getEventId() + 1);
  EXPECT_EQ(third.getEventId(), first.getEventId() + 2);
  EXPECT_EQ(third.getType(), ZrvEventEnum::GizmoDetached);
}

TEST(ZrvEvent, callbackIsHandedOutAsACopy) {
  ZrvEvent event(ZrvEventEnum::GameXmlApplied);
  EXPECT_FALSE(event.getCallback());
  int called = 0;
  event.callback = [&called] { ++called; };
  auto copy = event.getCallback();
  event.callback = nullptr;
  // The event's own callback is already reset here, so a count of 1 proves that the copy stands
  // alone.
  copy();
  EXPECT_EQ(called, 1);
}

// Casting NaN or a float beyond the range of int is undefined behavior in C++, so these inputs
// need defined results: 0 for NaN and the nearest int limit for 1e20, -1e20 and infinity.
TEST(ZrvMouseEvent, floatValuesAreTruncatedTowardZeroAndKeptInRange) {
  struct Case {
    float value;
    int expected;
  };
  const Case cases[] = {
      {2.9f, 2},
      {-2.9f, -2},
      {-0.5f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {1e20f, std::numeric_limits<int>::max()},
      {-1e20f, std::numeric_limits<int>::lowest()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) {
    // The position 7, -8 is passed as whole numbers and must come back unchanged, whatever the
    // four float values are.
    const ZrvMouseEvent event(ZrvEventEnum::MouseMoved, 7, -8, c.value, c.value, c.value, c.value,
                              OgreBites::BUTTON_RIGHT);
    EXPECT_EQ(event.getOldX(), c.expected) << c.value;
    EXPECT_EQ(event.getOldY(), c.expected) << c.value;
    EXPECT_EQ(event.getMX(), c.expected) << c.value;
    EXPECT_EQ(event.getMY(), c.expected) << c.value;
    EXPECT_EQ(event.getX(), 7);
    EXPECT_EQ(event.getY(), -8);
    EXPECT_EQ(event.getButton(), OgreBites::BUTTON_RIGHT);
  }
}

TEST(ZrvEventSubclasses, keepTheirOwnCopiesOfWhatTheyCarry) {
  std::vector<MovedVertex> moved{{0, 3, Ogre::Vector3(1, 2, 3)}, {1, 0, Ogre::Vector3(-1, 0, 0)}};
  const ZrvGizmoVertexEvent vertexEvent(ZrvEventEnum::GizmoVerticesMoved, nullptr, moved);
  // Emptying the source vector must leave the event's two vertices in place.
  moved.clear();
  ASSERT_EQ(vertexEvent.getVertices().size(), 2u);
  EXPECT_EQ(vertexEvent.getVertices()[0].vertexIndex, 3);
  EXPECT_EQ(vertexEvent.getVertices()[1].position, Ogre::Vector3(-1, 0, 0));

  const ZrvSkyBoxEvent skyEvent(ZrvEventEnum::SkyBoxCreated, "Clouds",
                                {"front.jpg", "back.jpg", "left.jpg", "right.jpg", "up.jpg", "down.jpg"});
  auto names = skyEvent.getTextureNames();
  names[0] = "changed";
  EXPECT_EQ(skyEvent.getTextureNames()[0], "front.jpg");
  EXPECT_EQ(skyEvent.getTextureNames()[5], "down.jpg");
  EXPECT_EQ(skyEvent.getSkyBoxName(), "Clouds");
}
