/*
 * Searches and replaces by exact bytes, so case counts, and keeps no state between calls. An empty
 * query is turned away first in each function: it would match at every position, and the loops
 * that advance by its length would never move on.
 */
#include "editor/chrome/SourceFind.h"

#include <algorithm>

namespace Zorvane3D::SourceFind {

std::optional<std::size_t> next(std::string_view text, std::string_view query, std::size_t from) {
  if (query.empty() || query.size() > text.size()) return std::nullopt;
  std::size_t found = text.find(query, std::min(from, text.size()));
  // This second search can return a match that begins before `from` and runs past it: "ba" in
  // "abab" from 2 gives 1.
  if (found == std::string_view::npos) found = text.find(query);
  if (found == std::string_view::npos) return std::nullopt;
  return found;
}

std::size_t replaceAll(std::string& text, std::string_view query, std::string_view replacement) {
  if (query.empty()) return 0;
  std::string result;
  std::size_t replaced = 0;
  std::size_t start = 0;
  for (std::size_t found = text.find(query); found != std::string::npos; found = text.find(query, start)) {
    result.append(text, start, found - start).append(replacement);
    // `start` is an offset into the untouched `text`, so inserted text is never searched.
    start = found + query.size();
    ++replaced;
  }
  if (replaced == 0) return 0;
  result.append(text, start, std::string::npos);
  text.swap(result);
  return replaced;
}

std::size_t count(std::string_view text, std::string_view query) {
  if (query.empty()) return 0;
  std::size_t found = 0;
  // Steps over the whole match: "aa" in "aaaa" is found at 0 and 2, then the search from 4 ends.
  for (std::size_t at = text.find(query); at != std::string_view::npos; at = text.find(query, at + query.size())) {
    ++found;
  }
  return found;
}

}  // namespace Zorvane3D::SourceFind
