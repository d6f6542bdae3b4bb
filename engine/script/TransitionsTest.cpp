/*
 * Checks the easing functions by known values, by their ends, by how far they overshoot and by how
 * names are looked up. Most go through getTransition, so the table of names is tested along with
 * the curves. That table is static and shared by the tests in one process, so a test that replaces
 * a default has to put it back.
 */
#include "engine/script/Transitions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Zorvane3D::Transitions;

TEST(Transitions, namedFunctionsGiveThePublishedValues) {
  const struct {
    const char* name;
    float t;
    float expected;
  } cases[] = {
      {"easeOutBounce", 0.25f, 0.47265625f},   {"easeOutBounce", 0.5f, 0.765625f},
      {"easeOutBounce", 0.75f, 0.97265625f},   {"easeInBounce", 0.25f, 0.02734375f},
      {"easeInBounce", 0.5f, 0.234375f},       {"easeInBounce", 0.75f, 0.52734375f},
      {"easeInBack", 0.5f, -0.087697506f},     {"easeOutBack", 0.5f, 1.0876975f},
      {"easeOutElastic", 0.5f, 1.015625f},     {"easeInOut", 0.5f, 0.5f},
      {"easeIn", 0.5f, 0.125f},                {"easeOut", 0.5f, 0.875f},
      {"linear", 0.3f, 0.3f},                  {"easeInOutBounce", 0.5f, 0.5f},
  };
  for (const auto& row : cases) {
    EXPECT_FLOAT_EQ(Transitions::getTransition(row.name)(row.t), row.expected)
        << row.name << " at " << row.t;
  }
  // These values are exact in binary, so they are compared without the few units of rounding that
  // EXPECT_FLOAT_EQ allows.
  EXPECT_EQ(Transitions::getTransition("easeOutBounce")(0.25f), 0.47265625f);
  EXPECT_EQ(Transitions::getTransition("easeOutElastic")(0.5f), 1.015625f);
  EXPECT_EQ(Transitions::getTransition("easeInOut")(0.5f), 0.5f);
}

TEST(Transitions, everyDefaultRunsFromZeroToOne) {
  for (const char* name :
       {"linear", "easeIn", "easeOut", "easeInOut", "easeOutIn", "easeInBack", "easeOutBack",
        "easeInOutBack", "easeOutInBack", "easeInElastic", "easeOutElastic", "easeInOutElastic",
        "easeOutInElastic", "easeInBounce", "easeOutBounce", "easeInOutBounce",
        "easeOutInBounce"}) {
    const Transitions::Function function = Transitions::getTransition(name);
    // The tolerance covers rounding, for instance in the difference of the two back constants at
    // progress 1.
    EXPECT_NEAR(function(0.0f), 0.0f, 1e-6f) << name;
    EXPECT_NEAR(function(1.0f), 1.0f, 1e-6f) << name;
  }
  // The elastic forms return both ends unchanged, so here equality is exact.
  EXPECT_EQ(Transitions::easeInElastic(0.0f), 0.0f);
  EXPECT_EQ(Transitions::easeInElastic(1.0f), 1.0f);
  EXPECT_EQ(Transitions::easeOutElastic(0.0f), 0.0f);
  EXPECT_EQ(Transitions::easeOutElastic(1.0f), 1.0f);
}

TEST(Transitions, backFormsLeaveTheRangeByAboutATenth) {
  float lowest = 1.0f;
  float highest = 0.0f;
  // The lowest point of easeInBack lies near t = 0.42. The curve is flat there, so a grid of
  // 0.0001 misses the minimum by far less than the tolerance.
  for (int i = 0; i <= 10000; ++i) {
    const float t = static_cast<float>(i) / 10000.0f;
    lowest = std::fmin(lowest, Transitions::easeInBack(t));
    highest = std::fmax(highest, Transitions::easeOutBack(t));
  }
  EXPECT_NEAR(lowest, -0.10000406f, 1e-5f);
  EXPECT_NEAR(highest, 1.1000041f, 1e-5f);
}

TEST(Transitions, aNaNProgressTakesTheLastBounceBranch) {
  // Every comparison with NaN is false, and the arithmetic of the last branch passes the NaN on.
  EXPECT_TRUE(std::isnan(Transitions::easeOutBounce(std::numeric_limits<float>::quiet_NaN())));
}

TEST(Transitions, unknownNamesEaseLinearly) {
  // At 0.25 the linear result differs from easeIn's 0.015625, so a lookup that ignored case would
  // fail here.
  for (const char* name : {"EaseIn", "", "easein", "bounce"}) {
    EXPECT_EQ(Transitions::getTransition(name)(0.25f), 0.25f) << '"' << name << '"';
  }
}

TEST(Transitions, registeredFunctionsReplaceAndExtendTheNames) {
  Transitions::registerTransition("half", [](float t) { return t * 0.5f; });
  EXPECT_EQ(Transitions::getTransition("half")(0.5f), 0.25f);

  Transitions::registerTransition("linear", [](float) { return 1.0f; });
  // The fallback is looked up by name at each call, so replacing "linear" changes what unknown
  // names give.
  EXPECT_EQ(Transitions::getTransition("noSuchName")(0.25f), 1.0f);
  // Restores the default for the tests that follow; "half" stays registered.
  Transitions::registerTransition("linear", &Transitions::linear);
  EXPECT_EQ(Transitions::getTransition("noSuchName")(0.25f), 0.25f);
}
