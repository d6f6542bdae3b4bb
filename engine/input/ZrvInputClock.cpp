/*
 * Reads time through a stored function; the default one uses the steady clock, whose epoch is
 * unspecified, so only differences between readings mean anything.
 */
#include "engine/input/ZrvInputClock.h"

#include <chrono>

namespace Zorvane3D {

ZrvInputClock::ZrvInputClock()
    : source([] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
      }) {}

ZrvInputClock::ZrvInputClock(Source source) : source(std::move(source)) {}

std::int64_t ZrvInputClock::nowNanoseconds() const { return source(); }

}  // namespace Zorvane3D
