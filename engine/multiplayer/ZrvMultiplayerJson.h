#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>

#include <string>
#include <string_view>

namespace Zorvane3D {

// JSON as the relay carries it, read and written by rules that hold for
// hostile peers: text nested deeper than save data may be is discarded
// whole (null), as is text that does not parse; written text is compact and
// never throws, bytes that are not UTF-8 becoming U+FFFD.
nlohmann::json parseRelayJson(std::string_view text);
std::string dumpRelayJson(const nlohmann::json& value);

// A string member of a received object: `into` is its value, or empty when
// the member is absent; false (and `into` empty) when it is of another type.
bool readRelayString(const nlohmann::json& object, const char* name, std::string& into);

// Relay text shown to the user (a room name, a refusal): at most maxBytes,
// cut before a UTF-8 sequence that would not fit whole, "..." marking a cut.
std::string cutRelayText(std::string_view text, std::size_t maxBytes);

}  // namespace Zorvane3D
