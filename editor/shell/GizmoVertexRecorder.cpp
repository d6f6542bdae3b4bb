/*
 * Carries each vertex change of an event into the object's XML element. Vertex elements already
 * there are indexed by submesh and position, so every change either finds its element or has one
 * created, and then gets its offset written. What was created is collected along the way and
 * numbered and registered once all changes are in.
 */
#include "editor/shell/GizmoVertexRecorder.h"

#include "engine/app/ZrvGizmoVertexEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/document/ZrvSourceFiles.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"

#include <pugixml.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

namespace {

using VertexKey = std::pair<unsigned, unsigned>;  // ("num", "pos")

// The largest vertex index whose "pos" (three times it) a document holds.
constexpr std::int64_t kLargestRecordableVertex = std::numeric_limits<std::int32_t>::max() / 3;

}  // namespace

void recordGizmoVertices(Zorvane3DEngine& engine, ZrvSourceFiles& store, const std::shared_ptr<ZrvEvent>& event) {
  const auto moved = std::dynamic_pointer_cast<ZrvGizmoVertexEvent>(event);
  if (!moved || !moved->getAttachedObj()) return;
  pugi::xml_node element = moved->getAttachedObj()->getXmlNode();
  if (!element) return;
  // pugixml reads a missing attribute as 0, so an element without axis attributes stores positions
  // unshifted.
  const Ogre::Vector3 origin(element.attribute("xAxis").as_float(), element.attribute("yAxis").as_float(),
                             element.attribute("zAxis").as_float());

  std::vector<pugi::xml_node> added;
  pugi::xml_node list = element.child("VertexList");
  std::map<VertexKey, pugi::xml_node> byKey;
  for (pugi::xml_node vertex : list.children("Vertex")) {
    // emplace keeps the first entry, so of duplicate elements for one vertex only the first is
    // updated.
    byKey.emplace(VertexKey(vertex.attribute("num").as_uint(), vertex.attribute("pos").as_uint()), vertex);
  }

  for (const MovedVertex& change : moved->getVertices()) {
    // Keeps the multiplication below within int: 715827882 is the last index allowed, giving
    // 2147483646. A negative index would wrap to a huge unsigned key.
    if (change.submeshIndex < 0 || change.vertexIndex < 0 || change.vertexIndex > kLargestRecordableVertex) {
      ZrvLog::message("GizmoVertexRecorder: vertex " + std::to_string(change.vertexIndex) + " of submesh " +
                      std::to_string(change.submeshIndex) + " cannot be recorded");
      continue;
    }
    const int position = 3 * change.vertexIndex;
    const VertexKey key(static_cast<unsigned>(change.submeshIndex), static_cast<unsigned>(position));
    pugi::xml_node vertex;
    if (const auto found = byKey.find(key); found != byKey.end()) {
      vertex = found->second;
    } else {
      // The list is created only once a change needs it, so an event whose changes are all skipped
      // leaves the document untouched.
      if (!list) {
        list = store.appendChild(element, "VertexList");
        added.push_back(list);
      }
      vertex = store.appendChild(list, "Vertex");
      store.setAttribute(vertex, "num", change.submeshIndex);
      store.setAttribute(vertex, "pos", position);
      // Lets a later change to the same vertex in this event find the new element instead of
      // adding a second.
      byKey.emplace(key, vertex);
      added.push_back(vertex);
    }
    const Ogre::Vector3 relative = change.position - origin;
    store.setAttribute(vertex, "x", relative.x);
    store.setAttribute(vertex, "y", relative.y);
    store.setAttribute(vertex, "z", relative.z);
  }

  if (added.empty()) return;
  // New elements are numbered and given GUIDs as loaded ones are.
  store.updateSourceXmlNodeIds(false);
  for (pugi::xml_node& node : added) {
    store.updateNodeGuid(node, false);
    engine.registerXmlNode(node);
  }
}

}  // namespace Zorvane3D
