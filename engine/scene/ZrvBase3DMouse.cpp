// Mouse events of scene objects: listeners on the engine's event bus that
// pick the object under the pointer before calling back.
#include "engine/scene/ZrvBase3D.h"

#include "engine/app/ZrvEventManager.h"
#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/scene/SceneObjectGuard.h"
#include "engine/script/ZrvScriptErrors.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

namespace {

// Script forms pick as the editor does: the nearest entity, back faces
// counting.
constexpr unsigned short kNearestOnly = 1;

}  // namespace

// Only entities matching the object's own mask are considered. Without an engine nothing is hit.
bool ZrvBase3D::mouseHit(const ZrvMouseEvent& event, bool preciseHit, unsigned short maxHits,
                         bool includeBackFaces) {
  return engine &&
         engine->isEntityUnderScreenPoint(event.getX(), event.getY(), this, mask, preciseHit, maxHits, includeBackFaces);
}

// Wraps a callback for the bus, which hands over general events: other kinds are dropped and the
// pick is made before calling back. The handler holds a bare pointer to the object, so it has to
// leave the bus before the object goes; the shared pointer inside covers only the length of one
// call.
ZrvBase3D::BusHandler ZrvBase3D::hitHandler(MouseCallback callback, bool preciseHit, unsigned short maxHits,
                                            bool includeBackFaces, bool requireHit) {
  return [this, callback = std::move(callback), preciseHit, maxHits, includeBackFaces,
          requireHit](std::shared_ptr<ZrvEvent> event) {
    auto mouseEvent = std::dynamic_pointer_cast<ZrvMouseEvent>(event);
    if (!mouseEvent) return;
    // The callback may clear or drop the object: it stays alive until the
    // handler is done with it.
    const std::shared_ptr<ZrvBase3D> keep = weak_from_this().lock();
    // With requireHit false no picking is done and the callback hears every such event, wherever
    // the pointer is.
    if (!requireHit || mouseHit(*mouseEvent, preciseHit, maxHits, includeBackFaces)) callback(mouseEvent);
  };
}

void ZrvBase3D::onMousePressed(MouseCallback callback, bool preciseHit, unsigned short maxHits,
                               bool includeBackFaces, bool replaceExisting) {
  registerMouseEvent(ZrvEventEnum::MousePressed,
                     hitHandler(std::move(callback), preciseHit, maxHits, includeBackFaces, true), replaceExisting);
}

// Passing requireHit as false also reports releases away from the object, for example at the end
// of a drag that began on it.
void ZrvBase3D::onMouseReleased(MouseCallback callback, bool preciseHit, unsigned short maxHits,
                                bool includeBackFaces, bool replaceExisting, bool requireHit) {
  registerMouseEvent(ZrvEventEnum::MouseReleased,
                     hitHandler(std::move(callback), preciseHit, maxHits, includeBackFaces, requireHit),
                     replaceExisting);
}

void ZrvBase3D::onMouseMoved(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                             bool replaceExisting, bool requireHit) {
  registerMouseEvent(ZrvEventEnum::MouseMoved,
                     hitHandler(std::move(callback), preciseHit, maxHits, includeBackFaces, requireHit),
                     replaceExisting);
}

void ZrvBase3D::onDoubleClick(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                              bool replaceExisting) {
  registerMouseEvent(ZrvEventEnum::DoubleClick,
                     hitHandler(std::move(callback), preciseHit, maxHits, includeBackFaces, true), replaceExisting);
}

void ZrvBase3D::onMouseWheel(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                             bool replaceExisting) {
  registerMouseEvent(ZrvEventEnum::MouseWheel,
                     hitHandler(std::move(callback), preciseHit, maxHits, includeBackFaces, true), replaceExisting);
}

// The bus sends out (5) before over (4) on every move. A flag shared by both
// kinds would let the out listener mark the pointer as over the object
// before the over listener sees it arrive, so each registration keeps its
// own.
ZrvBase3D::BusHandler ZrvBase3D::overHandler(MouseCallback callback, bool preciseHit, unsigned short maxHits,
                                             bool includeBackFaces) {
  // Calls back only on the step from outside to inside: hit, hit, miss, hit calls on the first and
  // the fourth event. The lambda is mutable because its flag lives from one event to the next.
  return [this, callback = std::move(callback), preciseHit, maxHits, includeBackFaces,
          over = false](std::shared_ptr<ZrvEvent> event) mutable {
    auto mouseEvent = std::dynamic_pointer_cast<ZrvMouseEvent>(event);
    if (!mouseEvent) return;
    const std::shared_ptr<ZrvBase3D> keep = weak_from_this().lock();
    const bool hit = mouseHit(*mouseEvent, preciseHit, maxHits, includeBackFaces);
    const bool entered = hit && !over;
    over = hit;
    // The object's member just holds the latest result from whichever handler ran last; the
    // decision to call rests on the handler's own flag.
    mouseOver = hit;
    if (entered) callback(mouseEvent);
  };
}

// The counterpart of overHandler, with its own picks. It has to see the pointer on the object
// before it can report it leaving: miss, hit, hit, miss calls once, on the fourth event.
ZrvBase3D::BusHandler ZrvBase3D::outHandler(MouseCallback callback) {
  return [this, callback = std::move(callback), over = false](std::shared_ptr<ZrvEvent> event) mutable {
    auto mouseEvent = std::dynamic_pointer_cast<ZrvMouseEvent>(event);
    if (!mouseEvent) return;
    const std::shared_ptr<ZrvBase3D> keep = weak_from_this().lock();
    // Callers give no pick settings for leaving, so the object's own precision is used, with the
    // nearest entity only and back faces counting.
    const bool hit = mouseHit(*mouseEvent, precisePicking, kNearestOnly, true);
    const bool left = !hit && over;
    over = hit;
    mouseOver = hit;
    if (left) callback(mouseEvent);
  };
}

void ZrvBase3D::onMouseOver(MouseCallback callback, bool preciseHit, unsigned short maxHits, bool includeBackFaces,
                            bool replaceExisting) {
  registerMouseEvent(ZrvEventEnum::MouseOver,
                     overHandler(std::move(callback), preciseHit, maxHits, includeBackFaces), replaceExisting);
}

void ZrvBase3D::onMouseOut(MouseCallback callback, bool replaceExisting) {
  registerMouseEvent(ZrvEventEnum::MouseOut, outHandler(std::move(callback)), replaceExisting);
}

// Replaceable listeners have one slot per event type in mouseListenerIds. The others gather in
// extraMouseListeners and stay until removeAllMouseListeners, so replacing never touches them.
void ZrvBase3D::registerMouseEvent(ZrvEventEnum type, BusHandler handler, bool replaceExisting, bool holdsLua) {
  if (!engine) return;
  if (replaceExisting) removeMouseListener(type);
  // Handlers that hold a script function take the engine's separate Lua route, the rest are added
  // as always active.
  const int id = holdsLua ? engine->addLuaEventListener(type, std::move(handler))
                          : engine->addEventListener(type, std::move(handler), ZrvListenerMode::Always);
  if (replaceExisting) {
    mouseListenerIds[type] = id;
  } else {
    extraMouseListeners.emplace_back(type, id);
  }
}

void ZrvBase3D::removeMouseListener(ZrvEventEnum type) {
  const auto found = mouseListenerIds.find(type);
  if (found == mouseListenerIds.end()) return;
  // Copied out first, because erasing the entry makes the iterator invalid.
  const int id = found->second;
  mouseListenerIds.erase(found);
  if (id > 0 && engine) engine->removeEventListener(type, id);
}

void ZrvBase3D::removeAllMouseListeners() {
  // The bus is the process's, so the listeners go even when the engine
  // that added them is gone; removing an id twice is harmless.
  const std::shared_ptr<ZrvEventManager> bus = ZrvEventManager::getInstance();
  for (const auto& [type, id] : mouseListenerIds) {
    if (id > 0) bus->removeEventListener(type, id);
  }
  for (const auto& [type, id] : extraMouseListeners) {
    if (id > 0) bus->removeEventListener(type, id);
  }
  mouseListenerIds.clear();
  extraMouseListeners.clear();
}

// True only for the object's own entity name; unlike editorPressHandler, it does not ask
// hasChildEntityName. Only entities with the SceneObject mask take part.
bool ZrvBase3D::ownsClosestPickedEntity(int x, int y) const {
  // A terrain has no entity, yet picks name it by its entity name.
  if (!engine) return false;
  return engine->nearestDrawnEntityUnderScreenPoint(x, y, SceneObject, precisePicking, true) == entityName;
}

ZrvBase3D::BusHandler ZrvBase3D::editorPressHandler() {
  return [this](std::shared_ptr<ZrvEvent> event) {
    const auto mouseEvent = std::dynamic_pointer_cast<ZrvMouseEvent>(event);
    if (!mouseEvent || !engine) return;
    const std::shared_ptr<ZrvBase3D> keep = weak_from_this().lock();
    // What the view shows under the pointer, back faces counting: a hidden
    // object neither takes the click nor keeps it from the one behind.
    const std::string nearest = engine->nearestDrawnEntityUnderScreenPoint(mouseEvent->getX(), mouseEvent->getY(),
                                                                           mask, precisePicking, true);
    // The empty name is ruled out first, so a click on nothing is never matched against an
    // object's names.
    if (!nearest.empty() && hasChildEntityName(nearest)) onEditorMousePressed(*mouseEvent);
  };
}

// The member name is kept as a bare pointer, so it must live as long as the listener; the callers
// here pass string literals.
ZrvBase3D::MouseCallback ZrvBase3D::luaMouseCallback(const LuaFunction& function, const char* member) {
  return [this, function, member](std::shared_ptr<ZrvMouseEvent> event) {
    // A failing callback runs on every event: the report says it once.
    if (auto result = function.call(event); !result && engine) {
      engine->getScriptErrors().report(-1, std::string(member) + " of '" + name + "'", result.error);
    }
  };
}

// Script listeners never replace one another: each registration adds one, and all of them stay
// until the object's listeners are removed together.
void ZrvBase3D::registerLuaMouseEvent(ZrvEventEnum type, const LuaFunction& function, const char* member) {
  MouseCallback callback = luaMouseCallback(function, member);
  BusHandler handler;
  // Over and out need handlers that remember the previous pick; the other kinds decide on each
  // event alone.
  if (type == ZrvEventEnum::MouseOver) {
    handler = overHandler(std::move(callback), precisePicking, kNearestOnly, true);
  } else if (type == ZrvEventEnum::MouseOut) {
    handler = outHandler(std::move(callback));
  } else {
    // The last argument demands a hit, so scripts do not hear releases or moves away from the
    // object.
    handler = hitHandler(std::move(callback), precisePicking, kNearestOnly, true, true);
  }
  registerMouseEvent(type, std::move(handler), false, true);
}

// The text is the name used in error reports: a failure on an object called box reads
// onMousePressed of 'box'.
void ZrvBase3D::onMousePressedLua(const LuaFunction& function) {
  registerLuaMouseEvent(ZrvEventEnum::MousePressed, function, "onMousePressed");
}

void ZrvBase3D::onMouseReleasedLua(const LuaFunction& function) {
  registerLuaMouseEvent(ZrvEventEnum::MouseReleased, function, "onMouseReleased");
}

// Runs on each move while the pointer is on the object, whereas onMouseOverLua runs once per
// arrival.
void ZrvBase3D::onMouseMovedLua(const LuaFunction& function) {
  registerLuaMouseEvent(ZrvEventEnum::MouseMoved, function, "onMouseMoved");
}

void ZrvBase3D::onMouseOverLua(const LuaFunction& function) {
  registerLuaMouseEvent(ZrvEventEnum::MouseOver, function, "onMouseOver");
}

void ZrvBase3D::onMouseOutLua(const LuaFunction& function) {
  registerLuaMouseEvent(ZrvEventEnum::MouseOut, function, "onMouseOut");
}

void ZrvBase3D::onDoubleClickLua(const LuaFunction& function) {
  registerLuaMouseEvent(ZrvEventEnum::DoubleClick, function, "onDoubleClick");
}

// As with the other script forms, registering the same function twice leaves two listeners, each
// making its own pick.
void ZrvBase3D::onMouseWheelLua(const LuaFunction& function) {
  registerLuaMouseEvent(ZrvEventEnum::MouseWheel, function, "onMouseWheel");
}

}  // namespace Zorvane3D
