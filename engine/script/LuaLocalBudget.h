#pragma once

#include <pugixml.hpp>

#include <string>
#include <unordered_map>
#include <vector>

namespace Zorvane3D {

class CodeSchema;

// Lua lets one function hold at most 200 local variables at a time, and
// generated code runs whole blocks of the document inside one function (the
// program's main function, a loop's or a function's body, an object's
// init). Each element's compile check sees only its own text, so a block of
// many variables would pass every check and then fail to load: the locals
// that elements declare are counted here while one document is generated.
//
// An element's locals are those of its own block and of the blocks around
// it up to the element that opens its function; an ElseIf or Else branch
// does not see the locals of the first branch it follows.
class LuaLocalBudget {
 public:
  // Locals a function may hold by Lua's rules.
  static constexpr int kLuaLimit = 200;
  // What the generated statements inside a block declare for themselves
  // (a call's argument table and loop, say) is kept free.
  static constexpr int kMostDeclared = kLuaLimit - 8;

  explicit LuaLocalBudget(CodeSchema& schema);

  // Forgets every count: a new generation begins.
  void clear();
  // The locals the function holds where the element stands.
  int localsAt(const pugi::xml_node& element);
  // Declares one local in the block of the element's parent; false, and
  // nothing declared, when the function would hold more than kMostDeclared.
  bool declareInParentBlock(const pugi::xml_node& element);
  // Whether a block element of its own `count` locals (a counted loop's)
  // fits where it stands.
  bool fits(const pugi::xml_node& element, int count);

  // The locals a block declares at its start, before any of its children:
  // of the `wanted` locals of its children, the first element of each name,
  // as many names as fit. Counted once per block and generation; a block
  // generated again declares the same names.
  struct StartLocal {
    pugi::xml_node element;
    std::string name;
  };
  std::vector<StartLocal> declareAtBlockStart(const pugi::xml_node& block, const std::vector<StartLocal>& wanted);
  // Whether the block the element stands in declared `name` at its start.
  bool declaredAtBlockStart(const pugi::xml_node& element, const std::string& name) const;

 private:
  bool opensFunction(const pugi::xml_node& element);
  // Locals the code an element wraps around its children declares itself.
  int ownLocals(const pugi::xml_node& element);

  CodeSchema& schema;
  // Locals declared so far in the block of each element's children.
  std::unordered_map<const void*, int> declared;
  // The names each block declared at its start.
  std::unordered_map<const void*, std::vector<std::string>> atStart;
};

}  // namespace Zorvane3D
