#pragma once

#include "engine/script/CommandBase.h"

namespace Zorvane3D {

// Base of the conditional generators: reads the condition of an If or
// ElseIf, and replaces an If whose Lua does not compile by an inert one.
class IfBase : public CommandBase {
 public:
  bool takesChildren() const override { return true; }
  // The element's comparisons joined with " or "; empty without any;
  // "false" for comparisons without a variable.
  std::string GetIfAtts(pugi::xml_node& element);
  // Rolls the element's lines back and puts "if false then\nend\n" in their
  // place, with line records; the compiler's message becomes an error of
  // the element.
  bool handleValidationFailure(ScriptResult& result, int firstLine, int lineCount,
                               const std::string& message) override;

 protected:
  ~IfBase() = default;
  // The generator asks for the repair right after getScript returns, so
  // the element is remembered once its children, whose own conditions may
  // have failed, are generated.
  void remember(const pugi::xml_node& element) { lastElement = element; }

 private:
  pugi::xml_node lastElement;
};

}  // namespace Zorvane3D
