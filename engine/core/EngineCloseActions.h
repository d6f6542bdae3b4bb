#pragma once

#include <functional>

namespace Zorvane3D {

// Work the engine's close does first, before it tears anything down: layers
// above the engine (which it must not know) drop what they keep of its OGRE
// objects, so a later engine in the same process never sees them. Each
// action runs once, in the order added. Main thread only.
namespace EngineCloseActions {

void add(std::function<void()> action);
// Runs the actions added so far and forgets them; actions added while they
// run wait for the next close.
void runAll();

}  // namespace EngineCloseActions

}  // namespace Zorvane3D
