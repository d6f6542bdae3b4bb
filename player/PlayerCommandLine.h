#pragma once

#include <string>
#include <unordered_map>

namespace Zorvane3D {

class ZrvPlayer;

// The player's launch values: each argument is a Zorvane3DPlayer:// link
// (the scheme in any case; the query after the first "?", or everything
// after the scheme without one) or plain pairs joined by "&". A later value
// of a key replaces an earlier one, also across arguments. Nothing is
// percent-decoded.
std::unordered_map<std::string, std::string> parseCommandLineArgs(int argc, const char* const* argv);

// The pid, and clearCache on exactly for the value "1".
void applyArgs(ZrvPlayer& player, const std::unordered_map<std::string, std::string>& args);

// What a second launch hands to the running player: pid and clearCache,
// each only when not empty.
std::string playerForwardPayload(const std::unordered_map<std::string, std::string>& args);

}  // namespace Zorvane3D
