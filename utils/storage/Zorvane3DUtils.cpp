/*
 * Implements the stateless text, number, size and geometry helpers, plus one piece of shared
 * state, the id counter that both id getters advance. The text checks come in two kinds: those
 * that hand the text to the C parsers and look at where parsing stopped, and those that walk the
 * bytes with one index. The geometry checks build on each other, from a single float up to a whole
 * transform, and the ray test uses them to turn away bad vertices before calling OGRE. Bad input
 * is answered with false, a fallback, an empty optional or a miss.
 */
#include "utils/storage/Zorvane3DUtils.h"

#include <OgreMath.h>
#include <OgreQuaternion.h>
#include <OgreRay.h>
#include <OgreVector.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace Zorvane3D {

// Counting starts at 1, so 0 is not handed out unless the public counter is set back or wraps.
int Zorvane3DUtils::id = 1;

namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The same six characters std::isspace accepts in the "C" locale; comparing directly avoids the
// locale and the undefined behaviour of passing a negative char to it.
bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int Zorvane3DUtils::getNextId() { return id++; }

std::string Zorvane3DUtils::getNextIdStr() { return std::to_string(id++); }

std::string Zorvane3DUtils::formatVarName(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !isAsciiDigit(c)) {
      c = '_';
    }
  }
  return result;
}

// Comparing the stop position with size() also refuses text with an embedded null byte, where
// strtod stops early. For "1,5" under a point locale, parsing stops after one of three bytes,
// hence false. A value too large for a double still counts as numeric, because only the syntax is
// looked at.
bool Zorvane3DUtils::isNumeric(const std::string& text) {
  if (text.empty()) {
    return false;
  }
  const char* begin = text.c_str();
  char* end = nullptr;
  std::strtod(begin, &end);
  return end != begin && end == begin + text.size();
}

bool Zorvane3DUtils::isInteger(const std::string& text, bool allowNegative) {
  if (text.empty() || (!allowNegative && text.front() == '-')) {
    return false;
  }
  std::size_t i = 0;
  while (i < text.size() && isCSpace(text[i])) {
    ++i;
  }
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  // Remembering where the digits begin refuses a bare sign: for "+" the index is 1 both here and
  // at the end, so no digit was seen.
  const std::size_t digitsStart = i;
  while (i < text.size() && isAsciiDigit(text[i])) {
    ++i;
  }
  return i > digitsStart && i == text.size();
}

bool Zorvane3DUtils::isNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') {
    ++i;
  }
  // Advances the shared index over a run of digits and tells whether there was at least one. It
  // serves both sides of the point, so "1." fails on the second call and ".5" on the first.
  const auto digits = [&]() {
    const std::size_t start = i;
    while (i < text.size() && isAsciiDigit(text[i])) {
      ++i;
    }
    return i > start;
  };
  if (!digits()) {
    return false;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) {
      return false;
    }
  }
  return i == text.size();
}

float Zorvane3DUtils::safeStof(const std::string& text, float fallback) {
  if (text.empty()) {
    return fallback;
  }
  const char* begin = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  // Overflow needs no errno check: "1e40" becomes infinity and is caught by isfinite, as are the
  // spelled-out "inf" and "nan".
  if (end == begin || end != begin + text.size() || !std::isfinite(value)) {
    return fallback;
  }
  return value;
}

std::optional<int> Zorvane3DUtils::parseLeadingInt(const std::string& text) {
  // strtol sets errno on overflow but does not clear it on success, so a stale ERANGE would make a
  // valid number look out of range.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Both range tests are needed because the width of long differs between platforms. With a 64-bit
  // long "2147483648" parses without error and only the comparison with int's maximum refuses it;
  // with a 32-bit long ERANGE does.
  if (end == text.c_str() || errno == ERANGE || value < std::numeric_limits<int>::min() ||
      value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool Zorvane3DUtils::isWithinTolerance(int a, int b, int tolerance) {
  // The sums are formed in long long because b + tolerance can leave int's range, as with b at
  // int's maximum and a tolerance of 1.
  const long long wideA = a;
  return wideA >= static_cast<long long>(b) - tolerance && wideA <= static_cast<long long>(b) + tolerance;
}

bool Zorvane3DUtils::isWithinTolerance(float a, float b, float tolerance) {
  // Comparisons with NaN are false, so a NaN in any of the three arguments gives false.
  return a >= b - tolerance && a <= b + tolerance;
}

bool Zorvane3DUtils::scaleToLongestSide(int maxSide, int& width, int& height) {
  if (maxSide <= 0) {
    return false;
  }
  const int longest = std::max(width, height);
  // Past this test longest is greater than maxSide and therefore positive, so the division below
  // cannot be by zero. Two sides that are both zero or negative also leave here unchanged.
  if (maxSide >= longest) {
    return false;
  }
  const double factor = static_cast<double>(maxSide) / longest;
  const auto scaled = [factor](int side) {
    // Rounds to the nearest pixel but never below 1. With maxSide 100, a size of 1000 x 1 has
    // factor 0.1: the width becomes 100, while the height 0.1 rounds to 0 and is raised to 1.
    const long rounded = std::lround(side * factor);
    return rounded <= 0 ? 1 : static_cast<int>(rounded);
  };
  width = scaled(width);
  height = scaled(height);
  return true;
}

std::string Zorvane3DUtils::sixDecimals(float value) {
  // Large enough for any float, which is why the error code is not looked at: the largest has 39
  // digits before the point, and a sign, the point and six decimals bring it to 47 characters.
  char text[64];
  const auto written = std::to_chars(text, text + sizeof text, static_cast<double>(value), std::chars_format::fixed, 6);
  return std::string(text, written.ptr);
}

std::string Zorvane3DUtils::toLower(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return result;
}

bool Zorvane3DUtils::isEmscripten() {
#ifdef __EMSCRIPTEN__
  return true;
#else
  return false;
#endif
}

std::string Zorvane3DUtils::removeFirstSlashes(const std::string& text, int count) {
  std::string result = text;
  for (int i = 0; i < count; ++i) {
    // A leading slash counts as ending an empty part, so ("/a/b", 1) gives "a/b". When the slashes
    // run out before the count does, the last part is kept: ("a/b/c", 5) gives "c".
    const std::size_t slash = result.find('/');
    if (slash == std::string::npos) {
      break;
    }
    result.erase(0, slash + 1);
  }
  return result;
}

bool Zorvane3DUtils::isValidFloat(float value) { return std::isfinite(value); }

bool Zorvane3DUtils::isValidVector3(const Ogre::Vector3& value) {
  return isValidFloat(value.x) && isValidFloat(value.y) && isValidFloat(value.z);
}

// Only finiteness is tested; a quaternion that is not of unit length passes.
bool Zorvane3DUtils::isValidQuaternion(const Ogre::Quaternion& value) {
  return isValidFloat(value.w) && isValidFloat(value.x) && isValidFloat(value.y) && isValidFloat(value.z);
}

bool Zorvane3DUtils::isValidTransformation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                           const Ogre::Vector3& scale) {
  // The finite checks must stand beside the zero tests, since NaN != 0 is true. Negative zero
  // compares equal to zero and is refused as well.
  return isValidVector3(position) && isValidQuaternion(orientation) && isValidVector3(scale) &&
         scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f;
}

std::pair<bool, float> Zorvane3DUtils::checkRayTriangleIntersection(const Ogre::Ray& ray, const Ogre::Vector3& a,
                                                                    const Ogre::Vector3& b, const Ogre::Vector3& c,
                                                                    bool backSide) {
  if (!isValidVector3(a) || !isValidVector3(b) || !isValidVector3(c)) {
    return {false, 0.0f};
  }
  try {
    // The constant true lets the triangle's positive side count in every call; backSide switches
    // on the negative side. An exception from OGRE is reported as a miss.
    const Ogre::RayTestResult result = Ogre::Math::intersects(ray, a, b, c, true, backSide);
    return {result.first, static_cast<float>(result.second)};
  } catch (...) {
    return {false, 0.0f};
  }
}

std::pair<bool, float> Zorvane3DUtils::checkRayTriangleIntersectionWithIndices(
    const Ogre::Ray& ray, const Ogre::Vector3* vertices, const std::uint32_t* indices, std::uint64_t first,
    std::uint64_t vertexCount, bool backSide) {
  const std::uint32_t i0 = indices[first];
  const std::uint32_t i1 = indices[first + 1];
  const std::uint32_t i2 = indices[first + 2];
  // All three indices are compared before the vertex array is touched, so a bad index never leads
  // to a read, even when vertices is null.
  if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) {
    return {false, 0.0f};
  }
  return checkRayTriangleIntersection(ray, vertices[i0], vertices[i1], vertices[i2], backSide);
}

std::vector<std::string> Zorvane3DUtils::splitString(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  std::istringstream stream(text);
  std::string piece;
  // getline fails only when it extracts nothing at all. After "a," is read up to the comma the
  // stream is at its end, so no empty piece follows, while "," yields one empty piece.
  while (std::getline(stream, piece, delimiter)) {
    pieces.push_back(piece);
  }
  return pieces;
}

std::vector<std::string> Zorvane3DUtils::splitStringTrimmed(const std::string& text, char delimiter) {
  std::vector<std::string> pieces;
  for (const std::string& piece : splitString(text, delimiter)) {
    const std::size_t first = piece.find_first_not_of(" \t");
    // A blank piece has to be skipped here, because the length computed below needs a real first
    // and last position. For " a " both are 1, which gives a length of 1.
    if (first == std::string::npos) {
      continue;
    }
    const std::size_t last = piece.find_last_not_of(" \t");
    pieces.push_back(piece.substr(first, last - first + 1));
  }
  return pieces;
}

}  // namespace Zorvane3D
