#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// `Animate`: tweens one number, a member of an object or a plain variable,
// from its value when the command runs to an end value. The command does
// not wait; its children run once, when the tween has ended, from the
// engine's frame step.
class AnimateParser final : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  ScriptResult getScript(std::string name, pugi::xml_node& element) override;

  // A proxy table whose member `value` reads and writes the variable, so the
  // engine can animate a variable as it animates a member.
  std::string createAnimationWrapper(const std::string& variable);
  // The engine call, skipped by an engine without property animations.
  std::string generatePlayAnimationCall(const std::string& target, const std::string& key,
                                        const std::string& endValue, const std::string& transition,
                                        const std::string& seconds, const std::string& repeatCount,
                                        const std::string& goBack);
};

}  // namespace Zorvane3D
