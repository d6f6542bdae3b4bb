#pragma once

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace Zorvane3D {

// The compiler benchmark's game: `objects` objects of the given schema
// commands in turn, in levels of 300 and groups of 30 (or, `flat`, straight
// in their level), with a block of game logic (a function named "tick" and
// the block's number) for every 30 objects. An object that calls a function
// calls its own block's.
std::string buildBenchmarkGame(const std::vector<pugi::xml_node>& commands, int objects, bool flat);

}  // namespace Zorvane3D
