#pragma once

#include "utils/ai/XmlMerge.h"

#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

// Undo and redo over the main game document. It keeps one private copy of
// the document's root as it stood after the last commit, undo or redo, and
// per step the user operations that lead forward and back, found by
// comparing that copy with the live document through the elements'
// `guidId`. A step whose operations do not replay exactly to its states
// (some reorderings, swapped parent and child) keeps the whole state of the
// side that fails instead, so every step undoes and redoes exactly. At most
// 100 steps and about 8 MiB are kept; the oldest go first. Main thread only.
class ZrvXmlHistory {
 public:
  struct Entry {
    std::vector<XmlMerge::UserOp> forwardOps;
    std::vector<XmlMerge::UserOp> inverseOps;
    std::uint64_t bytes = 0;
    // Whole states, only for a side whose operations do not replay.
    std::unique_ptr<pugi::xml_document> afterState;
    std::unique_ptr<pugi::xml_document> beforeState;
  };

  static constexpr std::size_t kMaxSteps = 100;
  static constexpr std::uint64_t kByteBudget = 8388608;
  static constexpr std::uint64_t kOperationCost = 200;

  void clear();
  // Starts over from `root` (a null root gives an empty copy).
  void seedBaseline(pugi::xml_node root);
  // Records the difference between the copy and `root` as one step; seeds
  // instead when unseeded. False when nothing was recorded.
  bool commit(pugi::xml_node root);
  // Step back or forward; on success `xml` holds the whole resulting
  // document. False, with `xml` untouched, when there is no step or the
  // step could not be applied (the history then stays where it was).
  bool undo(std::string& xml);
  bool redo(std::string& xml);
  // The copy as text: XML declaration and root element, unindented.
  std::string currentXml() const;

  static std::uint64_t estimateBytes(const std::vector<XmlMerge::UserOp>& ops);

  std::uint64_t getCursor() const { return cursor; }
  std::size_t getEntryCount() const { return entries.size(); }
  std::uint64_t getTotalBytes() const { return totalBytes; }
  bool isSeeded() const { return seeded; }
  // Steps the limits have dropped since this history was made; never
  // reset, so a caller tells a cut by comparing two readings.
  std::uint64_t getDroppedSteps() const { return droppedSteps; }

 private:
  void trimToBudget();
  bool step(const std::vector<XmlMerge::UserOp>& ops, const pugi::xml_document* state, const char* direction);

  pugi::xml_document doc;
  std::deque<Entry> entries;
  std::uint64_t cursor = 0;
  std::uint64_t totalBytes = 0;
  std::uint64_t droppedSteps = 0;
  bool seeded = false;
};

}  // namespace Zorvane3D
