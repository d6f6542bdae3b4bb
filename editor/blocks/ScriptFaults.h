#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Zorvane3D {

class ScriptError;

// The elements of the game document whose Lua failed: the last generation
// that covered them could not use it (the compile check left their code out
// of the program, or their generator failed), or their code raised an
// error while the game ran. Kept by the element's GUID, so a reload or a
// renumbering keeps them; the block tree marks their blocks and the
// properties panel outlines the attribute named, both reading it every
// frame, and the shell says each one once in a toast. Errors of the running
// game that no element made (the engine calling a handler) are only said.
// Main thread only.
class ScriptFaults {
 public:
  struct Fault {
    // The element's "name", else its element name ("box", "Cube").
    std::string elementName;
    // Empty when the check could not tell which attribute broke the code.
    std::string attribute;
    std::string message;
    // The message led by the attribute it is about, as every place that
    // shows a fault says it: "eq: unexpected symbol near ')'".
    std::string saidWithAttribute() const { return attribute.empty() ? message : attribute + ": " + message; }
  };

  // The errors of a generation that covered `scope` and its descendants
  // (the root element: the whole document) replace what was known of those
  // elements. An element's first error is its fault; errors of elements
  // without a GUID are left out. Linear in the scope's size, without
  // recursion.
  void replaceWithin(pugi::xml_node scope, const std::vector<ScriptError>& errors);
  // An error the element's code raised at run time. Generations leave it;
  // it goes when the engine forgets the element's errors (forgetRunFault:
  // the element or one around it is edited, or its object is built again)
  // or a new game starts (clearRunFaults). The element's first one is its
  // fault; one without a GUID is only said.
  void addRunFault(const pugi::xml_node& element, const std::string& message);
  // What the element's object failed to do as the run built it (a picture
  // or model that cannot be read, a shader that does not compile): a run
  // fault that also goes when the run ends (clearFailures), since the next
  // run builds the object again and says it again if it still fails. One
  // said in the run before is not said again.
  void addFailure(const pugi::xml_node& element, const std::string& message);
  void clearFailures();
  // A run-time error of no element, said as `where`: "script loop 'loop3'".
  void addUnplaced(const std::string& where, const std::string& message);
  // The element's own run fault, not those within it.
  void forgetRunFault(const pugi::xml_node& element);
  void clearRunFaults();
  void clear();

  // The element's fault, null when it has none: one found by the
  // generation before one met at run time (code left out does not run).
  const Fault* find(const pugi::xml_node& element) const;
  std::size_t size() const { return faults.size() + runFaults.size(); }

  // The faults not said yet, in no order, each then counted as said. A
  // fault that changes (another attribute or message), or goes and comes
  // back, is new again.
  std::vector<Fault> takeUnsaid();

  // The red that marks a fault on screen, as ImGui packs colours
  // (IM_COL32(255, 40, 40, 255)).
  static constexpr std::uint32_t kColour = 0xFF2828FFu;

 private:
  struct Entry {
    Fault fault;
    bool said = false;
    bool failure = false;
  };
  // Entries of the given map within `scope` and below, or all of them for
  // the whole document, moved out.
  static std::unordered_map<std::string, Entry> takeWithin(std::unordered_map<std::string, Entry>& from,
                                                           pugi::xml_node scope);

  std::unordered_map<std::string, Entry> faults;
  std::unordered_map<std::string, Entry> runFaults;
  // The failures said in the run before, by GUID and message.
  std::unordered_set<std::string> saidFailures;
  // Not said yet; at most kMostUnplaced wait.
  std::vector<Fault> unplaced;
  static constexpr std::size_t kMostUnplaced = 32;
};

}  // namespace Zorvane3D
