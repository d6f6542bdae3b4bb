// Mouse listeners of 2D objects: bus listeners that hit-test the object's
// last screen rectangle before calling back, and the script hooks on them.
#include "engine/ui2d/ZrvBase2D.h"

#include "engine/app/ZrvMouseEvent.h"
#include "engine/core/Zorvane3DEngine.h"
#include "engine/script/ZrvScriptErrors.h"
#include "engine/script/binding/LuaBinding.h"

namespace Zorvane3D {

namespace {

// The object under the pointer, when the event is a mouse event and the
// object still exists; the returned owner keeps it alive while a callback
// runs (a hook may drop the last reference).
std::shared_ptr<ZrvBase2D> lockTarget(const std::weak_ptr<ZrvBase2D>& weak, const std::shared_ptr<ZrvEvent>& event,
                                      std::shared_ptr<ZrvMouseEvent>& mouseEvent) {
  mouseEvent = std::dynamic_pointer_cast<ZrvMouseEvent>(event);
  return mouseEvent ? weak.lock() : nullptr;
}

// Only what the screen shows is hit: not an object of another level, nor
// one of the level an earlier listener of the same event has just entered.
bool inside(ZrvBase2D& object, const ZrvMouseEvent& event) {
  return object.isOnShownLevel() &&
         object.isPointInside(static_cast<float>(event.getX()), static_cast<float>(event.getY()));
}

}  // namespace

ZrvBase2D::BusCallback ZrvBase2D::hitHandler(MouseCallback callback) {
  return [weak = weak_from_this(), callback = std::move(callback)](std::shared_ptr<ZrvEvent> event) {
    std::shared_ptr<ZrvMouseEvent> mouseEvent;
    const std::shared_ptr<ZrvBase2D> self = lockTarget(weak, event, mouseEvent);
    if (self && inside(*self, *mouseEvent)) callback(mouseEvent);
  };
}

ZrvBase2D::BusCallback ZrvBase2D::overHandler(MouseCallback callback) {
  return [weak = weak_from_this(), callback = std::move(callback)](std::shared_ptr<ZrvEvent> event) {
    std::shared_ptr<ZrvMouseEvent> mouseEvent;
    const std::shared_ptr<ZrvBase2D> self = lockTarget(weak, event, mouseEvent);
    if (!self) return;
    if (!inside(*self, *mouseEvent)) {
      self->mouseOver = false;
    } else if (!self->mouseOver) {
      self->mouseOver = true;
      callback(mouseEvent);
    }
  };
}

// The bus sends out (5) before over (4) on every move, so the out listener
// keeps its own record of the pointer being inside: it then reports leaving
// also on an object without an over listener, and never marks the object
// as entered before the over listener sees it arrive.
ZrvBase2D::BusCallback ZrvBase2D::outHandler(MouseCallback callback) {
  return [weak = weak_from_this(), callback = std::move(callback),
          wasInside = false](std::shared_ptr<ZrvEvent> event) mutable {
    std::shared_ptr<ZrvMouseEvent> mouseEvent;
    const std::shared_ptr<ZrvBase2D> self = lockTarget(weak, event, mouseEvent);
    if (!self) return;
    const bool now = inside(*self, *mouseEvent);
    const bool left = !now && (wasInside || self->mouseOver);
    wasInside = now;
    if (!left) return;
    self->mouseOver = false;
    callback(mouseEvent);
  };
}

void ZrvBase2D::onMousePressed(MouseCallback callback, bool replace) {
  registerMouseEvent(ZrvEventEnum::MousePressed, hitHandler(std::move(callback)), replace);
}

void ZrvBase2D::onMouseReleased(MouseCallback callback, bool replace) {
  registerMouseEvent(ZrvEventEnum::MouseReleased, hitHandler(std::move(callback)), replace);
}

void ZrvBase2D::onMouseMoved(MouseCallback callback, bool replace) {
  registerMouseEvent(ZrvEventEnum::MouseMoved, hitHandler(std::move(callback)), replace);
}

void ZrvBase2D::onMouseOver(MouseCallback callback, bool replace) {
  registerMouseEvent(ZrvEventEnum::MouseOver, overHandler(std::move(callback)), replace);
}

void ZrvBase2D::onMouseOut(MouseCallback callback, bool replace) {
  registerMouseEvent(ZrvEventEnum::MouseOut, outHandler(std::move(callback)), replace);
}

void ZrvBase2D::onDoubleClick(MouseCallback callback, bool replace) {
  registerMouseEvent(ZrvEventEnum::DoubleClick, hitHandler(std::move(callback)), replace);
}

void ZrvBase2D::onMouseWheel(MouseCallback callback, bool replace) {
  registerMouseEvent(ZrvEventEnum::MouseWheel, hitHandler(std::move(callback)), replace);
}

int ZrvBase2D::addListener(ZrvEventEnum type, BusCallback callback, bool holdsLua) {
  // Listeners holding Lua functions are the engine's to drop before its
  // Lua state closes.
  return holdsLua ? engine->addLuaEventListener(type, std::move(callback))
                  : engine->addEventListener(type, std::move(callback), ZrvListenerMode::Always);
}

void ZrvBase2D::registerMouseEvent(ZrvEventEnum type, BusCallback callback, bool replace) {
  if (!liveEngine()) return;
  if (!replace) {
    addedListeners.emplace_back(type, addListener(type, std::move(callback), false));
    return;
  }
  std::int32_t& id = listenerIds[type];
  if (id > 0) engine->removeEventListener(type, id);
  id = addListener(type, std::move(callback), false);
}

void ZrvBase2D::clearEventListeners() {
  Zorvane3DEngine* live = liveEngine();
  if (!live) return;
  for (const auto& [type, id] : listenerIds) {
    if (id > 0) live->removeEventListener(type, id);
  }
  listenerIds.clear();
  for (const auto& [type, id] : addedListeners) {
    if (id > 0) live->removeEventListener(type, id);
  }
  addedListeners.clear();
  mouseOver = false;
}

void ZrvBase2D::addLuaHook(ZrvEventEnum type, const LuaFunction& function, const char* member) {
  if (!liveEngine()) return;
  MouseCallback callback = [weak = weak_from_this(), function, member](std::shared_ptr<ZrvMouseEvent> event) {
    // A failing hook runs again on every event: the report says it once.
    if (auto result = function.call(event); !result) {
      const std::shared_ptr<ZrvBase2D> self = weak.lock();
      if (Zorvane3DEngine* live = Zorvane3DEngine::getEngine()) {
        live->getScriptErrors().report(-1, std::string(member) + " of '" + (self ? self->getName() : "") + "'",
                                       result.error);
      }
    }
  };
  BusCallback handler;
  if (type == ZrvEventEnum::MouseOver) {
    handler = overHandler(std::move(callback));
  } else if (type == ZrvEventEnum::MouseOut) {
    handler = outHandler(std::move(callback));
  } else {
    handler = hitHandler(std::move(callback));
  }
  addedListeners.emplace_back(type, addListener(type, std::move(handler), true));
}

void ZrvBase2D::onMousePressedLua(const LuaFunction& function) {
  addLuaHook(ZrvEventEnum::MousePressed, function, "onMousePressed");
}
void ZrvBase2D::onMouseReleasedLua(const LuaFunction& function) {
  addLuaHook(ZrvEventEnum::MouseReleased, function, "onMouseReleased");
}
void ZrvBase2D::onMouseMovedLua(const LuaFunction& function) {
  addLuaHook(ZrvEventEnum::MouseMoved, function, "onMouseMoved");
}
void ZrvBase2D::onMouseOverLua(const LuaFunction& function) {
  addLuaHook(ZrvEventEnum::MouseOver, function, "onMouseOver");
}
void ZrvBase2D::onMouseOutLua(const LuaFunction& function) {
  addLuaHook(ZrvEventEnum::MouseOut, function, "onMouseOut");
}
void ZrvBase2D::onDoubleClickLua(const LuaFunction& function) {
  addLuaHook(ZrvEventEnum::DoubleClick, function, "onDoubleClick");
}
void ZrvBase2D::onMouseWheelLua(const LuaFunction& function) {
  addLuaHook(ZrvEventEnum::MouseWheel, function, "onMouseWheel");
}

}  // namespace Zorvane3D
