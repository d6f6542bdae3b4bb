#include "engine/document/ZrvElementRef.h"

#include "engine/document/ZrvSourceFiles.h"

namespace Zorvane3D {

ZrvElementRef::ZrvElementRef(std::weak_ptr<const ZrvSourceFiles> owner, pugi::xml_node element)
    : store(std::move(owner)), node(element), guid(element.attribute("guidId").value()) {
  if (auto current = store.lock()) epoch = current->getStructureEpoch();
}

pugi::xml_node ZrvElementRef::resolve() const {
  auto current = store.lock();
  if (!current) return {};
  if (current->getStructureEpoch() != epoch) {
    // The handle may point into freed memory now: only the index, which the
    // store keeps current, may be trusted.
    node = guid.empty() ? pugi::xml_node() : current->getXmlNodeByGuid(guid);
    epoch = current->getStructureEpoch();
  }
  return node;
}

}  // namespace Zorvane3D
