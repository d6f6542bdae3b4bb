// The registry of the running game's scene objects: lookups by name, entity
// name and document id, and attaching object nodes to the scene graph.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/gizmo/ZrvGizmo.h"
#include "engine/scene/ZrvBase3D.h"
#include "engine/script/binding/LuaBinding.h"
#include "engine/ui2d/ZrvBase2D.h"
#include "engine/ui2d/ZrvGizmo2D.h"
#include "utils/core/ZrvLog.h"

#include <OgreSceneNode.h>

#include <algorithm>
#include <stdexcept>

namespace Zorvane3D {

// Lists the object and files it under its entity name, its name and its level. Adding a listed
// object again moves it to the end: it is removed first, so its name does not get a second entry.
// Entries by document id are made separately, through addToObjByXmlIdMap.
void Zorvane3DEngine::add3DObject(ZrvBase3D* obj) {
  if (!obj) {
    ZrvLog::warning("add3DObject: object is null");
    return;
  }
  // Taken first: an object no shared pointer owns is refused before it
  // enters any list.
  std::shared_ptr<ZrvBase3D> shared = obj->shared_from_this();
  if (objectListIndex.contains(obj)) remove3DObject(obj);
  // The index stores the position that insert returns, which lets remove3DObject erase without a
  // search. It relies on positions staying valid while other entries come and go.
  objectListIndex.emplace(obj, objectList.insert(objectList.end(), std::move(shared)));
  addToObjByEntityNameMap(obj);
  addToObjsByNameMap(obj);
  registerObjectLevel(obj->getLevel());
}

void Zorvane3DEngine::remove3DObject(ZrvBase3D* obj) {
  if (!obj) {
    ZrvLog::warning("remove3DObject: object is null");
    return;
  }
  if (const auto found = objectListIndex.find(obj); found != objectListIndex.end()) {
    // Keeps the object alive while its index entries go.
    const std::shared_ptr<ZrvBase3D> keep = *found->second;
    // The position is read from the index entry, so the list goes first and the index entry after
    // it.
    objectList.erase(found->second);
    objectListIndex.erase(found);
    removeFromObjByEntityNameMap(obj);
    removeFromObjsByNameMap(obj);
    removeFromObjByXmlIdMap(obj);
  }
  // Outside the check above: the gizmo lets go of an object even if it was not listed.
  if (gizmo && gizmo->getAttachedObj() == obj) gizmo->detach();
}

void Zorvane3DEngine::add2DObject(ZrvBase2D* obj, ZrvBase2D* /*parent*/) {
  if (!obj) {
    ZrvLog::warning("add2DObject: object is null");
    return;
  }
  // A second add leaves the object at its place in the order, unlike add3DObject, which moves it
  // to the end.
  const bool listed = std::any_of(objectList2D.begin(), objectList2D.end(),
                                  [obj](const std::shared_ptr<ZrvBase2D>& entry) { return entry.get() == obj; });
  if (!listed) objectList2D.push_back(obj->shared_from_this());
  registerObjectLevel(obj->getLevel());
}

void Zorvane3DEngine::remove2DObject(ZrvBase2D* obj) {
  if (!obj) {
    ZrvLog::warning("remove2DObject: object is null");
    return;
  }
  // Comes before the search, so the gizmo is told even when the object is not in the list.
  if (gizmo2D) gizmo2D->handleObjectRemoved(obj);
  const auto found = std::find_if(objectList2D.begin(), objectList2D.end(),
                                  [obj](const std::shared_ptr<ZrvBase2D>& entry) { return entry.get() == obj; });
  if (found == objectList2D.end()) return;
  // The list may hold the last reference; this copy puts off the destruction until the erase is
  // done.
  const std::shared_ptr<ZrvBase2D> keep = *found;
  objectList2D.erase(found);
}

// The index counts places in the list without the object. With A, B, C, D, moving A to 2 first
// leaves B, C, D and then gives B, C, A, D. An index past the end, such as 9, is cut to the size
// after the erase, 3, and puts A last. An unlisted object changes nothing.
void Zorvane3DEngine::move2DObjectTo(ZrvBase2D* obj, std::size_t index) {
  const auto found = std::find_if(objectList2D.begin(), objectList2D.end(),
                                  [obj](const std::shared_ptr<ZrvBase2D>& entry) { return entry.get() == obj; });
  if (found == objectList2D.end()) return;
  const std::shared_ptr<ZrvBase2D> moved = *found;
  objectList2D.erase(found);
  objectList2D.insert(objectList2D.begin() + static_cast<std::ptrdiff_t>(std::min(index, objectList2D.size())), moved);
}

void Zorvane3DEngine::addToObjsByNameMap(ZrvBase3D* obj) {
  // Names need not be unique: objects that share one are kept in the order they were added.
  if (obj) objsByNameMap[obj->getName()].push_back(obj->shared_from_this());
}

// Searches under the name the object has now, so a rename must take it out before the name changes
// and add it afterwards. A list that becomes empty stays in the map, which is why getModelByName
// also tests for empty.
void Zorvane3DEngine::removeFromObjsByNameMap(ZrvBase3D* obj) {
  if (!obj) return;
  const auto list = objsByNameMap.find(obj->getName());
  if (list == objsByNameMap.end()) return;
  auto& entries = list->second;
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [obj](const std::shared_ptr<ZrvBase3D>& entry) { return entry.get() == obj; });
  if (found != entries.end()) entries.erase(found);
}

// Files the object and all its descendants, while the map by name takes only the object itself.
void Zorvane3DEngine::addToObjByEntityNameMap(ZrvBase3D* obj) {
  if (!obj) return;
  // Depth first, in child order, without recursion.
  std::vector<std::shared_ptr<ZrvBase3D>> pending{obj->shared_from_this()};
  while (!pending.empty()) {
    auto object = std::move(pending.back());
    pending.pop_back();
    if (!object) continue;
    // Entity names are unique keys here: a later object with the same one replaces the earlier
    // entry.
    objByEntityNameMap[object->getEntityName()] = object;
    const auto children = object->getChilds();
    // Pushed in reverse because the back is taken first: children A, B go in as B, A, so A and
    // everything below it come before B.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

void Zorvane3DEngine::removeFromObjByEntityNameMap(ZrvBase3D* obj) {
  if (!obj) return;
  // The object itself is erased outside the walk, so no shared pointer to it is needed, as there
  // is when adding.
  objByEntityNameMap.erase(obj->getEntityName());
  // Follows the children as they are now; one that was detached earlier is not reached from here.
  std::vector<std::shared_ptr<ZrvBase3D>> pending = obj->getChilds();
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    auto object = std::move(pending.back());
    pending.pop_back();
    if (!object) continue;
    objByEntityNameMap.erase(object->getEntityName());
    const auto children = object->getChilds();
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

void Zorvane3DEngine::addToObjByXmlIdMap(ZrvBase3D* obj) {
  // -1 stands for an object without a document id; filing it would make all such objects share one
  // entry.
  if (!obj || obj->getXmlId() == -1) return;
  objByXmlIdMap[obj->getXmlId()] = obj->shared_from_this();
}

void Zorvane3DEngine::removeFromObjByXmlIdMap(ZrvBase3D* obj) {
  if (obj) objByXmlIdMap.erase(obj->getXmlId());
}

// Hangs the object's node below the given parent, or below the root if there is none, sets the
// mask to match and enables the rigid body. Throws for a parent at or below the node itself, and
// when the root is needed but absent.
void Zorvane3DEngine::addToScene(ZrvBase3D* obj, Ogre::Node* parent) {
  if (!obj) {
    ZrvLog::warning("addToScene: object is null");
    return;
  }
  Ogre::SceneNode* node = obj->getNode();
  if (!node) {
    ZrvLog::warning("addToScene: node is null for '" + obj->getName() + "'");
    return;
  }
  // Without a new parent, a node that already hangs somewhere keeps its place; it is not moved to
  // the root.
  if (node->getParent() && !parent) {
    obj->enableRigidBody();
    return;
  }
  // A node cannot hang below itself: OGRE would walk the loop for ever.
  for (const Ogre::Node* above = parent; above; above = above->getParent()) {
    if (above == node) throw std::invalid_argument("a node cannot go below itself");
  }
  // OGRE refuses a child that still has a parent.
  if (node->getParent()) node->getParent()->removeChild(node);
  if (parent) {
    obj->setMask(ChildObject);
    parent->addChild(node);
  } else {
    obj->setMask(SceneObject);
    if (!rootSceneNode) throw std::runtime_error("the scene has no root node");
    rootSceneNode->addChild(node);
  }
  obj->enableRigidBody();
}

void Zorvane3DEngine::removeFromScene(ZrvBase3D* obj) {
  if (!obj || !obj->getNode() || !rootSceneNode) return;
  Ogre::SceneNode* node = obj->getNode();
  // Only a node directly below the root is taken off; one below another object stays there and
  // just loses its rigid body.
  if (node->getParent() == rootSceneNode) rootSceneNode->removeChild(node);
  obj->disableRigidBody();
}

// The pointer does not own the object: it is good only while the registry or another owner keeps
// it. The other lookups that return plain pointers work the same way.
ZrvBase3D* Zorvane3DEngine::getObjByXmlId(int id) {
  const auto found = objByXmlIdMap.find(id);
  return found == objByXmlIdMap.end() ? nullptr : found->second.get();
}

ZrvBase3D* Zorvane3DEngine::getModelByName(std::string name) {
  const auto found = objsByNameMap.find(name);
  if (found == objsByNameMap.end() || found->second.empty()) return nullptr;
  // Of several objects with this name, the one added first.
  return found->second.front().get();
}

std::vector<ZrvBase3D*> Zorvane3DEngine::getModelsByName(const std::string& name) {
  std::vector<ZrvBase3D*> models;
  if (const auto found = objsByNameMap.find(name); found != objsByNameMap.end()) {
    models.reserve(found->second.size());
    for (const auto& object : found->second) models.push_back(object.get());
  }
  return models;
}

ZrvBase3D* Zorvane3DEngine::getModelByEntityName(std::string entityName) {
  const auto found = objByEntityNameMap.find(entityName);
  return found == objByEntityNameMap.end() ? nullptr : found->second.get();
}

ZrvBase2D* Zorvane3DEngine::get2DObjectByName(std::string name) {
  // Goes in list order, so among objects with equal names move2DObjectTo can change which one is
  // found.
  for (const auto& object : objectList2D) {
    if (object && object->getName() == name) return object.get();
  }
  return nullptr;
}

ZrvBase2D* Zorvane3DEngine::get2DObjectByXmlId(int id) {
  for (const auto& object : objectList2D) {
    if (object && object->getXmlId() == id) return object.get();
  }
  return nullptr;
}

// Returns the script's entry for the id from the global table. A missing entry gives an empty
// LuaTable, while a missing table is an error and throws.
LuaTable Zorvane3DEngine::getLuaObjectByXmlId(int id) {
  lua_State* L = lua.get();
  const auto objects = LuaTable::globals(L).get<LuaValue>("objects");
  if (!objects.isTableOrObject()) throw LuaError("the global 'objects' is not a table");
  // Set up before the pushes below, which have no pops of their own on either return path.
  LuaStackGuard stack(L);
  objects.push(L);
  const auto entry = LuaTable(L, -1).get<LuaValue>(static_cast<LuaInteger>(id));
  if (!entry.isTableOrObject()) return {};
  entry.push(L);
  return LuaTable(L, -1);
}

pugi::xml_node Zorvane3DEngine::getXmlNodeById(int id) {
  // Without source files the result is a null node, which tests as false.
  return sourceFiles ? sourceFiles->getXmlNodeById(id) : pugi::xml_node();
}

void Zorvane3DEngine::registerXmlNode(pugi::xml_node& node) {
  // A node without the attribute reads as -1 and is skipped; 0 is a valid id. A node with an id
  // already listed replaces the earlier one.
  const int id = node.attribute("id").as_int(-1);
  if (id >= 0 && sourceFiles) sourceFiles->getSourceNodeListByIdMap()[id] = node;
}

}  // namespace Zorvane3D
