/*
 * Keeps a program-wide table from names to easing curves and computes the built-in curves. Lookups
 * and registrations both fill the table with the defaults first, so callers need no set-up call.
 * The curves are built from a few base shapes: the Out forms mirror the In forms, and the InOut
 * and OutIn forms join two halves through easeCombined.
 */
#include "engine/script/Transitions.h"

#include <cmath>
#include <utility>

namespace Zorvane3D {

std::unordered_map<std::string, Transitions::Function> Transitions::transitions;
bool Transitions::defaultsRegistered = false;

namespace {

// The two constants must differ by exactly 1: at progress 1 easeInBack is their difference, which
// has to be 1.
constexpr float kBack = 1.70158f;
constexpr float kBackPlusOne = 2.70158f;
constexpr double kFullTurn = 6.283185307179586;
// The elastic period, the float 0.3 widened to double.
constexpr double kElasticPeriod = static_cast<double>(0.3f);
// A quarter of the period, so the sine stands at -1 where easeInElastic reaches 1 and where
// easeOutElastic leaves 0.
constexpr float kElasticShift = 0.075f;

}  // namespace

// Returns a copy, so a function already fetched stays the same when its name is registered again.
Transitions::Function Transitions::getTransition(const std::string& name) {
  registerDefaults();
  auto found = transitions.find(name);
  if (found == transitions.end()) found = transitions.find("linear");
  return found != transitions.end() ? found->second : Function(&linear);
}

void Transitions::registerTransition(const std::string& name, Function function) {
  // The defaults go in first; otherwise their later registration would overwrite a replacement
  // made here.
  registerDefaults();
  transitions[name] = std::move(function);
}

void Transitions::registerDefaults() {
  // A second pass would put the defaults back over functions that callers have replaced.
  if (defaultsRegistered) return;
  const std::pair<const char*, float (*)(float)> defaults[] = {
      {"linear", &linear},
      {"easeIn", &easeIn},
      {"easeOut", &easeOut},
      {"easeInOut", &easeInOut},
      {"easeOutIn", &easeOutIn},
      {"easeInBack", &easeInBack},
      {"easeOutBack", &easeOutBack},
      {"easeInOutBack", &easeInOutBack},
      {"easeOutInBack", &easeOutInBack},
      {"easeInElastic", &easeInElastic},
      {"easeOutElastic", &easeOutElastic},
      {"easeInOutElastic", &easeInOutElastic},
      {"easeOutInElastic", &easeOutInElastic},
      {"easeInBounce", &easeInBounce},
      {"easeOutBounce", &easeOutBounce},
      {"easeInOutBounce", &easeInOutBounce},
      {"easeOutInBounce", &easeOutInBounce},
  };
  for (const auto& [name, function] : defaults) transitions[name] = function;
  defaultsRegistered = true;
}

// Progress 0.5 belongs to the second half. For easeInOut, 0.25 gives easeIn(0.5) / 2 = 0.0625 and
// 0.75 gives easeOut(0.5) / 2 + 0.5 = 0.9375.
float Transitions::easeCombined(const Function& first, const Function& second, float t) {
  if (t < 0.5f) return first(t + t) * 0.5f;
  return second((t - 0.5f) * 2.0f) * 0.5f + 0.5f;
}

float Transitions::linear(float t) { return t; }

float Transitions::easeIn(float t) { return t * t * t; }

float Transitions::easeOut(float t) {
  const float u = t - 1.0f;
  return u * u * u + 1.0f;
}

float Transitions::easeInOut(float t) { return easeCombined(&easeIn, &easeOut, t); }

float Transitions::easeOutIn(float t) { return easeCombined(&easeOut, &easeIn, t); }

// Negative until t reaches about 0.63, which is the pull back: at 0.5 it is 0.25 * (1.35079 -
// 1.70158), about -0.0877.
float Transitions::easeInBack(float t) { return t * t * (kBackPlusOne * t - kBack); }

// Equals 1 - easeInBack(1 - t), so it overshoots 1 by as much as easeInBack dips below 0.
float Transitions::easeOutBack(float t) {
  const float u = t - 1.0f;
  return (kBackPlusOne * u + kBack) * (u * u) + 1.0f;
}

float Transitions::easeInOutBack(float t) { return easeCombined(&easeInBack, &easeOutBack, t); }

float Transitions::easeOutInBack(float t) { return easeCombined(&easeOutBack, &easeInBack, t); }

float Transitions::easeInElastic(float t) {
  // The ends are returned as they are because the formula misses 0: at t = 0 it would give about
  // -0.0005.
  if (t == 0.0f || t == 1.0f) return t;
  const float amplitude = std::pow(2.0f, (t - 1.0f) * 10.0f);
  const float shifted = (t - 1.0f) - kElasticShift;
  const double wave = std::sin(static_cast<double>(shifted) * kFullTurn / kElasticPeriod);
  return static_cast<float>(-static_cast<double>(amplitude) * wave);
}

// At 0.5 the amplitude is 2^-5 = 0.03125 and the sine 0.5, which gives 1.015625. Without the test
// for the ends, t = 1 would give about 1.0005.
float Transitions::easeOutElastic(float t) {
  if (t == 0.0f || t == 1.0f) return t;
  const float amplitude = std::pow(2.0f, t * -10.0f);
  const float shifted = t - kElasticShift;
  const double wave = std::sin(static_cast<double>(shifted) * kFullTurn / kElasticPeriod);
  return static_cast<float>(static_cast<double>(amplitude) * wave + 1.0);
}

float Transitions::easeInOutElastic(float t) {
  return easeCombined(&easeInElastic, &easeOutElastic, t);
}

float Transitions::easeOutInElastic(float t) {
  return easeCombined(&easeOutElastic, &easeInElastic, t);
}

// Mirrors easeOutBounce: 0.25 gives 1 - easeOutBounce(0.75) = 0.02734375.
float Transitions::easeInBounce(float t) { return 1.0f - easeOutBounce(1.0f - t); }

float Transitions::easeOutBounce(float t) {
  // Breakpoints and centres are the floats nearest to 4/11, 8/11, 10/11 and
  // 6/11, 9/11, 10.5/11; a NaN progress falls through to the last branch.
  constexpr float kBounce = 7.5625f;
  // The factor is (11/4) squared, so this arc reaches 1 at 4/11. Each later arc dips to its added
  // constant and is back at 1 at its right end, which keeps the curve continuous; changing one
  // breakpoint, centre or constant alone would make it jump.
  if (t < 0.36363637f) return kBounce * t * t;
  if (t < 0.72727275f) {
    const float u = t - 0.54545456f;
    return kBounce * u * u + 0.75f;
  }
  if (t < 0.90909094f) {
    const float u = t - 0.8181818f;
    return kBounce * u * u + 0.9375f;
  }
  const float u = t - 0.95454544f;
  return kBounce * u * u + 0.984375f;
}

float Transitions::easeInOutBounce(float t) { return easeCombined(&easeInBounce, &easeOutBounce, t); }

float Transitions::easeOutInBounce(float t) { return easeCombined(&easeOutBounce, &easeInBounce, t); }

}  // namespace Zorvane3D
