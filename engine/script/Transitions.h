#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace Zorvane3D {

// The easing functions of property animations and sound fades, looked up by
// name. Each maps a progress (normally 0 to 1) to an eased progress; every
// default gives 0 at 0 and 1 at 1. The 17 defaults are registered on first
// use; native code may register more names or replace existing ones.
class Transitions {
 public:
  using Function = std::function<float(float)>;

  // The function registered under `name` (exact, case-sensitive); an
  // unknown name gives the function registered under "linear".
  static Function getTransition(const std::string& name);
  static void registerTransition(const std::string& name, Function function);
  static void registerDefaults();

  // first(2t) / 2 before the middle, second(2(t - 0.5)) / 2 + 0.5 from it.
  static float easeCombined(const Function& first, const Function& second, float t);

  static float linear(float t);
  static float easeIn(float t);
  static float easeOut(float t);
  static float easeInOut(float t);
  static float easeOutIn(float t);
  static float easeInBack(float t);
  static float easeOutBack(float t);
  static float easeInOutBack(float t);
  static float easeOutInBack(float t);
  static float easeInElastic(float t);
  static float easeOutElastic(float t);
  static float easeInOutElastic(float t);
  static float easeOutInElastic(float t);
  static float easeInBounce(float t);
  static float easeOutBounce(float t);
  static float easeInOutBounce(float t);
  static float easeOutInBounce(float t);

 private:
  static std::unordered_map<std::string, Function> transitions;
  static bool defaultsRegistered;
};

}  // namespace Zorvane3D
