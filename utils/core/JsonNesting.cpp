/*
 * Scans raw text for bracket depth without parsing it, skipping brackets in strings.
 */
#include "utils/core/JsonNesting.h"

namespace Zorvane3D::JsonNesting {

bool deeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      // An escaped quote does not close the string: in "a\"[" the bracket is still text.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace Zorvane3D::JsonNesting
