#include "utils/desktop/VersionCompare.h"

#include <algorithm>
#include <vector>

namespace Zorvane3D {

namespace {

enum class PartType { Number, Text, Separator };

struct Part {
  PartType type;
  std::string text;
};

PartType typeOf(char c) {
  if (c >= '0' && c <= '9') return PartType::Number;
  if (c == '.' || c == ' ' || c == '\t' || c == '\n' || c == '\r') return PartType::Separator;
  return PartType::Text;  // letters, "-", "_" and everything else
}

// Runs of digits and runs of other text; every separator stands alone.
std::vector<Part> split(const std::string& version) {
  std::vector<Part> parts;
  for (char c : version) {
    const PartType type = typeOf(c);
    if (parts.empty() || parts.back().type != type || type == PartType::Separator) {
      parts.push_back({type, std::string(1, c)});
    } else {
      parts.back().text += c;
    }
  }
  return parts;
}

}  // namespace

int VersionCompare::compareDigits(const std::string& a, const std::string& b) {
  const std::string x = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string y = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return x.compare(y) < 0 ? -1 : x.compare(y) > 0 ? 1 : 0;
}

int VersionCompare::compare(const std::string& a, const std::string& b) {
  const std::vector<Part> partsA = split(a);
  const std::vector<Part> partsB = split(b);
  const std::size_t common = std::min(partsA.size(), partsB.size());
  for (std::size_t i = 0; i < common; ++i) {
    const Part& x = partsA[i];
    const Part& y = partsB[i];
    if (x.type == y.type) {
      int order = 0;
      if (x.type == PartType::Number) {
        order = compareDigits(x.text, y.text);
      } else if (x.type == PartType::Text) {
        order = x.text.compare(y.text) < 0 ? -1 : x.text.compare(y.text) > 0 ? 1 : 0;
      }
      if (order != 0) return order;
    } else if (y.type == PartType::Text) {
      return 1;  // "2.3" against "2.3b": the text marks a pre-release
    } else if (x.type == PartType::Text) {
      return -1;
    } else {
      return x.type == PartType::Number ? 1 : -1;
    }
  }
  if (partsA.size() == partsB.size()) {
    return 0;
  }
  // Equal as far as both go: a further number makes the longer one newer,
  // further text makes it a pre-release of the shorter one.
  const bool aLonger = partsA.size() > partsB.size();
  const Part& next = aLonger ? partsA[common] : partsB[common];
  const int longerIsNewer = next.type == PartType::Text ? -1 : 1;
  return aLonger ? longerIsNewer : -longerIsNewer;
}

}  // namespace Zorvane3D
