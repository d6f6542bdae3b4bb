#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Zorvane3D::SourceFind {

// Where `query` next occurs in `text` at or after `from`, going on from the
// start when nothing follows; none for an empty query or no occurrence.
std::optional<std::size_t> next(std::string_view text, std::string_view query, std::size_t from);

// Every occurrence of `query` replaced, left to right and never inside a
// replacement; the number replaced.
std::size_t replaceAll(std::string& text, std::string_view query, std::string_view replacement);

// How many occurrences there are, none overlapping.
std::size_t count(std::string_view text, std::string_view query);

}  // namespace Zorvane3D::SourceFind
