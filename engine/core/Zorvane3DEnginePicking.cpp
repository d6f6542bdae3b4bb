// Screen-point picking: which entities lie under a window pixel, and whether
// an object does; answers are kept for the rest of the frame.
#include "engine/core/Zorvane3DEngine.h"

#include "engine/core/ScreenMapping.h"
#include "engine/environment/ZrvTerrain.h"
#include "engine/scene/ZrvBase3D.h"
#include "utils/core/ZrvLog.h"

#include <OgreCamera.h>
#include <OgreEntity.h>
#include <OgreException.h>
#include <OgrePlane.h>
#include <OgreRay.h>
#include <OgreSceneManager.h>
#include <OgreSceneQuery.h>

#include <algorithm>
#include <optional>

namespace Zorvane3D {

namespace {

// Destroys the scene query however the pick ends.
class ScopedRayQuery {
 public:
  ScopedRayQuery(Ogre::SceneManager& sceneManager, const Ogre::Ray& ray, Ogre::uint32 mask)
      : sceneManager(sceneManager), query(sceneManager.createRayQuery(ray, mask)) {}
  ~ScopedRayQuery() { sceneManager.destroyQuery(query); }
  // A copy would destroy the same query a second time.
  ScopedRayQuery(const ScopedRayQuery&) = delete;
  ScopedRayQuery& operator=(const ScopedRayQuery&) = delete;
  Ogre::RaySceneQuery* operator->() const { return query; }

 private:
  Ogre::SceneManager& sceneManager;
  Ogre::RaySceneQuery* query;
};

}  // namespace

// Needs a scene manager; the callers check for one first. Entities come from the scene query and
// terrains from their own list, and both are merged into one list ordered by distance. OGRE's
// exceptions pass through to the caller.
std::vector<Zorvane3DEngine::RayPick> Zorvane3DEngine::pickAlongRay(const Ogre::Ray& ray, EntityMaskEnum mask,
                                                                    bool precise, unsigned short maxResults,
                                                                    bool twoSided) {
  std::vector<RayPick> picks;
  {
    ScopedRayQuery query(*sceneManager, ray, static_cast<Ogre::uint32>(mask));
    // A cap of 0 means no limit. The query orders and cuts by the distance to bounding boxes,
    // before any triangle is looked at.
    query->setSortByDistance(true, maxResults);
    // The result list belongs to the query, so it is used only inside this block, before the query
    // is destroyed.
    const Ogre::RaySceneQueryResult& entries = query->execute();
    picks.reserve(entries.size());
    for (const Ogre::RaySceneQueryResultEntry& entry : entries) {
      // An entry can stand for a piece of world geometry instead of a movable object.
      if (!entry.movable) continue;
      if (!precise) {
        picks.push_back({entry.movable->getName(), entry.distance});
        continue;
      }
      // The cast below relies on this check.
      if (entry.movable->getMovableType() != "Entity") continue;
      float distance = 0.0f;
      // The box distance gives way to the triangle distance, which can change the order. Boxes met
      // at 10 and 20 may hold triangles at 50 and 25, so the list is sorted again at the end.
      if (checkEntityRayIntersection(static_cast<Ogre::Entity*>(entry.movable), ray, twoSided, distance)) {
        picks.push_back({entry.movable->getName(), distance});
      }
    }
  }
  std::erase_if(pickableTerrains, [](const std::weak_ptr<ZrvTerrain>& terrain) { return terrain.expired(); });
  // Every terrain the ray meets, not only the first.
  bool terrainHit = false;
  for (const std::weak_ptr<ZrvTerrain>& held : pickableTerrains) {
    // Holding the terrain here keeps it alive while the ray is tested against it.
    const std::shared_ptr<ZrvTerrain> terrain = held.lock();
    float distance = 0.0f;
    if (!terrain || !terrain->rayPick(ray, static_cast<Ogre::uint32>(mask), precise, distance)) continue;
    picks.push_back({terrain->getEntityName(), distance});
    // Only a terrain can push the list past the cap. With a cap of 2, entities at 5 and 9 and a
    // terrain at 7 sort to 5, 7, 9, and the 9 is dropped.
    terrainHit = true;
  }
  // The scene query's order holds among entities at equal distances.
  std::stable_sort(picks.begin(), picks.end(), [](const RayPick& a, const RayPick& b) { return a.distance < b.distance; });
  // The cap is the scene query's: in precise mode it bounded the boxes tested.
  if (terrainHit && !precise && maxResults != 0 && picks.size() > maxResults) picks.resize(maxResults);
  return picks;
}

// Returns names from nearest to farthest and remembers them under the full set of arguments, so a
// question that differs only in its cap or its sidedness gets its own entry.
std::vector<std::string> Zorvane3DEngine::getEntitiesUnderScreenPoint(int x, int y, EntityMaskEnum mask, bool precise,
                                                                      unsigned short maxResults, bool twoSided) {
  const EntitiesUnderScreenPointKey key{x, y, mask, precise, maxResults, twoSided};
  if (const auto cached = entitiesUnderScreenPointCache.find(key); cached != entitiesUnderScreenPointCache.end()) {
    return cached->second;
  }
  // Nothing to look through yet (a headless engine, or before set-up).
  Ogre::Ray ray;
  if (!camera || !sceneManager ||
      !ScreenMapping::windowRay(*camera, static_cast<float>(x), static_cast<float>(y), ray)) {
    // Not stored, so the same question works as soon as a camera exists.
    return {};
  }

  std::vector<std::string> names;
  try {
    std::vector<RayPick> picks = pickAlongRay(ray, mask, precise, maxResults, twoSided);
    names.reserve(picks.size());
    for (RayPick& pick : picks) names.push_back(std::move(pick.name));
  } catch (const Ogre::Exception&) {
    // Not remembered: the same question asks the scene again.
    return {};
  }
  // An empty answer is stored as well: a point with nothing under it is searched once.
  entitiesUnderScreenPointCache.insert_or_assign(key, names);
  return names;
}

// Tells whether the object or one of its children is among the first maxNames names under the
// point; 0 looks through them all.
bool Zorvane3DEngine::isEntityUnderScreenPoint(int x, int y, ZrvBase3D* object, EntityMaskEnum mask, bool precise,
                                               unsigned short maxNames, bool twoSided) {
  if (!object) {
    ZrvLog::warning("isEntityUnderScreenPoint: object is null");
    return false;
  }
  const ScreenPointEntityKey key{x, y, object, mask, precise, twoSided, maxNames};
  if (const auto cached = isEntityUnderScreenPointCache.find(key); cached != isEntityUnderScreenPointCache.end()) {
    return cached->second;
  }
  // Asked without a cap, so that one stored list serves each value of maxNames.
  const std::vector<std::string> names = getEntitiesUnderScreenPoint(x, y, mask, precise, 0, twoSided);
  bool found = false;
  unsigned count = 0;
  for (const std::string& name : names) {
    ++count;
    if (object->hasChildEntityName(name)) {
      found = true;
      break;
    }
    // With the names front, back and a limit of 1, the loop stops after front and back is not
    // found; a limit of 2 reaches it.
    if (maxNames != 0 && count >= maxNames) break;
  }
  isEntityUnderScreenPointCache.insert_or_assign(key, found);
  return found;
}

// Entities are looked up first, then terrains by name. A name that belongs to neither counts as
// not drawn.
bool Zorvane3DEngine::isPickDrawn(const std::string& name) const {
  if (sceneManager && sceneManager->hasEntity(name)) return sceneManager->getEntity(name)->isVisible();
  return std::any_of(pickableTerrains.begin(), pickableTerrains.end(), [&name](const auto& held) {
    const std::shared_ptr<ZrvTerrain> terrain = held.lock();
    return terrain && terrain->getEntityName() == name && terrain->isShown();
  });
}

// Walks the list from the nearest on and skips what is hidden. An empty string means that nothing
// drawn lies there.
std::string Zorvane3DEngine::nearestDrawnEntityUnderScreenPoint(int x, int y, EntityMaskEnum mask, bool precise,
                                                               bool twoSided) {
  for (const std::string& name : getEntitiesUnderScreenPoint(x, y, mask, precise, 0, twoSided)) {
    if (isPickDrawn(name)) return name;
  }
  return {};
}

// Writes to surface only when it returns true. It goes to pickAlongRay directly, so fractional
// window positions are kept and the caches play no part.
bool Zorvane3DEngine::surfacePointUnder(ImVec2 point, Ogre::Vector3& surface) {
  Ogre::Ray ray;
  if (!camera || !sceneManager || !ScreenMapping::windowRay(*camera, point.x, point.y, ray)) return false;
  // What a click there would pick, the terrains with the objects.
  std::optional<float> nearest;
  try {
    for (const RayPick& pick : pickAlongRay(ray, SceneObject, true, 0, true)) {
      if (!isPickDrawn(pick.name)) continue;
      nearest = pick.distance;
      break;
    }
  } catch (const Ogre::Exception&) {
    // After a failed pick the ground plane below is still tried.
    nearest.reset();
  }
  if (nearest) {
    surface = ray.getPoint(*nearest);
    return true;
  }
  // Empty ground: the plane y = 0, when the pointer looks down at it.
  const std::pair<bool, Ogre::Real> ground = ray.intersects(Ogre::Plane(Ogre::Vector3::UNIT_Y, 0.0f));
  // A ray parallel to the ground never meets it, and a negative distance lies behind the viewer.
  // From a height of 100, looking down at 45 degrees, the distance is about 141.
  if (!ground.first || ground.second < 0.0f) return false;
  surface = ray.getPoint(ground.second);
  // Rounding can leave a tiny height, so it is set to exactly 0.
  surface.y = 0.0f;
  return true;
}

// Always gives a point: where the ray meets neither an object nor the ground, the converted screen
// point is lowered to y = 0.
Ogre::Vector3 Zorvane3DEngine::dropPointUnder(ImVec2 point) {
  Ogre::Vector3 surface;
  if (surfacePointUnder(point, surface)) return surface;
  surface = convert2DTo3D(point);
  surface.y = 0.0f;
  return surface;
}

// A terrain that no shared pointer owns is ignored, since the list holds weak pointers and could
// not tell when it had gone.
void Zorvane3DEngine::addPickableTerrain(ZrvTerrain* terrain) {
  const std::shared_ptr<ZrvBase3D> owned = terrain ? terrain->weak_from_this().lock() : nullptr;
  if (!owned) return;
  // Keeps a terrain added twice from being picked twice.
  removePickableTerrain(terrain);
  pickableTerrains.push_back(std::static_pointer_cast<ZrvTerrain>(owned));
}

// Drops dead entries on the way. A terrain already being destroyed can no longer be locked, so its
// entry goes as a dead one.
void Zorvane3DEngine::removePickableTerrain(ZrvTerrain* terrain) {
  std::erase_if(pickableTerrains, [terrain](const std::weak_ptr<ZrvTerrain>& held) {
    const std::shared_ptr<ZrvTerrain> live = held.lock();
    return !live || live.get() == terrain;
  });
}

// The object answers are worked out from the name lists, so both go together; otherwise an old
// answer could outlive its list.
void Zorvane3DEngine::clearScreenPointCaches() {
  entitiesUnderScreenPointCache.clear();
  isEntityUnderScreenPointCache.clear();
}

}  // namespace Zorvane3D
