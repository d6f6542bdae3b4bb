#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Zorvane3D {

class ZrvSourceFiles;

// A game-document element held across edits. A pugi handle points into
// memory that an undo, a reload or a removal frees, so the reference keeps
// the element's `guidId` and the store's structure epoch: once the epoch
// moved, it finds the element again by GUID, or gives an empty node when the
// element is gone.
class ZrvElementRef {
 public:
  ZrvElementRef() = default;
  ZrvElementRef(std::weak_ptr<const ZrvSourceFiles> store, pugi::xml_node node);

  // The element now; empty when it (or the store) is gone.
  pugi::xml_node resolve() const;

 private:
  std::weak_ptr<const ZrvSourceFiles> store;
  mutable pugi::xml_node node;
  mutable std::uint64_t epoch = 0;
  std::string guid;
};

}  // namespace Zorvane3D
