/*
 * Numbers events from one atomic counter shared by the whole process and lists the event types by
 * counting up to the last one.
 */
#include "engine/app/ZrvEvent.h"

#include <atomic>

namespace Zorvane3D {

namespace {

std::atomic<std::int32_t> nextEventId{0};

// Must name the highest enum value, since getTypes counts up to it.
constexpr std::int32_t lastEventType = static_cast<std::int32_t>(ZrvEventEnum::GameXmlApplied);

}  // namespace

ZrvEvent::ZrvEvent(ZrvEventEnum type) : type(type), eventId(nextEventId.fetch_add(1)) {}

ZrvEvent::~ZrvEvent() = default;

std::vector<ZrvEventEnum> ZrvEvent::getTypes() {
  std::vector<ZrvEventEnum> types;
  types.reserve(lastEventType + 1);
  for (std::int32_t value = 0; value <= lastEventType; ++value) {
    types.push_back(static_cast<ZrvEventEnum>(value));
  }
  return types;
}

}  // namespace Zorvane3D
