#pragma once

#include "engine/script/CommandBase.h"

#include <string>

namespace Zorvane3D {

// `Force` and `Impulse`: push the object of the enclosing element along a
// world vector, along a vector in its own axes when no world component is
// given, or towards a named target; the strength comes from `power` alone.
// Outside an object they do nothing.
class PushParser : public CommandBase {
 public:
  ScriptResult getScript(std::string name, pugi::xml_node& element) final;

 protected:
  explicit PushParser(std::string objectMethod) : method(std::move(objectMethod)) {}

 private:
  std::string method;
};

// A force that acts during the next physics step; run every frame, it
// keeps pushing.
class ForceParser final : public PushParser {
 public:
  ForceParser() : PushParser("applyCentralForce") {}
};

// A change of velocity at once.
class ImpulseParser final : public PushParser {
 public:
  ImpulseParser() : PushParser("applyCenteralImpulse") {}
};

}  // namespace Zorvane3D
