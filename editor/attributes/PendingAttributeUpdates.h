#pragma once

#include "engine/document/ZrvElementRef.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>

namespace Zorvane3D {

class Zorvane3DEngine;

// One deferred update of a running object's Lua attribute.
struct PendingAttributeUpdate {
  // The element's id when the value was written; the flush uses the id the
  // element has by then, found again through `element`.
  int xmlId = 0;
  ZrvElementRef element;
  std::string attributeName;
  std::string value;
  std::string luaType;
  std::chrono::steady_clock::time_point dueTime;
};

// The properties panel's deferred updates: at most one per element and
// attribute (keyed "<id>_<attribute>"), the latest value winning and every
// change pushing its due time out again, so a stream of edits reaches the
// running game once, after the value has stayed unchanged for the interval.
// The panel flushes it each time it draws. Main thread only.
class PendingAttributeUpdates {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static std::string keyOf(int xmlId, const std::string& attributeName);

  // The steady clock unless a test gives one; an empty clock restores it.
  void setClock(Clock clock);
  std::chrono::steady_clock::time_point now() const;

  // Creates or overwrites the entry of the update's element and attribute,
  // due `intervalMs` from now.
  void store(PendingAttributeUpdate update, int intervalMs);
  // Forgets every pending value of the element's attribute, also one kept
  // under an id the element had before the document was renumbered (a
  // removal must not be overwritten later).
  void drop(const pugi::xml_node& element, const std::string& attributeName);
  // Applies every due entry to the running game through `engine`, oldest
  // first, and forgets it; an entry whose element is gone is dropped
  // unapplied. Entries not yet due stay.
  void flush(Zorvane3DEngine& engine);

  const PendingAttributeUpdate* find(int xmlId, const std::string& attributeName) const;
  std::size_t size() const { return entries.size(); }

 private:
  std::unordered_map<std::string, PendingAttributeUpdate> entries;
  Clock clock;
};

}  // namespace Zorvane3D
