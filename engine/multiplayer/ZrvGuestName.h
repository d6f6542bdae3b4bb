#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Zorvane3D {

// The checks of a name typed to join a room as a guest: length, the
// product's name and the blocked words, each also with the spaces and
// punctuation taken out, so "Z.O.R.V.A.N.E" counts as the product's name.
namespace ZrvGuestName {

inline constexpr std::size_t kMinBytes = 2;
inline constexpr std::size_t kMaxBytes = 20;

// The words of a blocked-word list: one a line, trimmed and in lower case;
// empty lines and lines that start with '#' are skipped.
std::vector<std::string> parseBlockedWords(std::string_view text);
// The list of the resource "profanity.txt" of the group "General"; empty
// when it is missing or unreadable.
std::vector<std::string> readBlockedWords();
// readBlockedWords, once per process.
const std::vector<std::string>& blockedWords();

// Why the name is refused, or empty when it passes. The name is checked
// with tabs, line ends and spaces trimmed at both ends.
std::string validate(std::string_view name, const std::vector<std::string>& blocked);
std::string validate(std::string_view name);

}  // namespace ZrvGuestName

}  // namespace Zorvane3D
