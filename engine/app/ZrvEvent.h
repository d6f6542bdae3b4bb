#pragma once

#include "engine/app/ZrvEventEnum.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

// One event of the event bus, handed to listeners by shared pointer. Events
// with more to say derive from it; listeners cast to the class they expect.
class ZrvEvent : public std::enable_shared_from_this<ZrvEvent> {
 public:
  explicit ZrvEvent(ZrvEventEnum type);
  virtual ~ZrvEvent();

  ZrvEventEnum getType() const { return type; }
  // Process-wide sequence number: 0 for the first event constructed.
  std::int32_t getEventId() const { return eventId; }
  std::function<void()> getCallback() const { return callback; }

  // Every event type, 0 to 28 in order.
  static std::vector<ZrvEventEnum> getTypes();

  // Text payload, set by the firer where the type carries one (the material
  // name of MaterialCreated, the forwarded message of InstanceReactivated).
  std::string data;
  // Optional action supplied by the creator of the event.
  std::function<void()> callback;

 private:
  ZrvEventEnum type;
  std::int32_t eventId;
};

}  // namespace Zorvane3D
