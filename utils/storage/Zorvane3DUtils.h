#pragma once

#include <OgrePrerequisites.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D {

// Small helpers used throughout the system: the process-wide id counter,
// number checks for attribute values, string splitting and finite-value
// checks for transforms.
class Zorvane3DUtils {
 public:
  Zorvane3DUtils() = delete;

  // Next value handed out by getNextId/getNextIdStr. Main thread only: the
  // counter is neither locked nor atomic.
  static int id;

  static int getNextId();
  static std::string getNextIdStr();

  // Every byte that is not an ASCII letter or digit becomes '_'.
  static std::string formatVarName(const std::string& text);

  // A floating-point parse (decimal, hexadecimal, inf, nan) consumes the
  // whole text; leading blanks are allowed, trailing ones are not.
  static bool isNumeric(const std::string& text);
  // Optional leading blanks, optional sign, decimal digits; no range check.
  static bool isInteger(const std::string& text, bool allowNegative);
  // -?[0-9]+(\.[0-9]+)?
  static bool isNumber(const std::string& text);
  // The parsed value, or the fallback for text that is not wholly a finite float.
  static float safeStof(const std::string& text, float fallback);
  // The decimal int at the start of the text, as std::stoi reads it:
  // leading blanks and a sign allowed, whatever follows the digits ignored;
  // nothing without digits or beyond an int's range.
  static std::optional<int> parseLeadingInt(const std::string& text);

  static bool isWithinTolerance(int a, int b, int tolerance);
  static bool isWithinTolerance(float a, float b, float tolerance);

  // Shrinks width x height so the longer side is maxSide; never enlarges.
  // Returns whether the size changed.
  static bool scaleToLongestSide(int maxSide, int& width, int& height);

  // ASCII letters only; every other byte is kept.
  static std::string toLower(const std::string& text);
  // The value with six decimals and a point, whatever the locale.
  static std::string sixDecimals(float value);
  static bool isEmscripten();
  // Drops up to `count` leading path parts: ("a/b/c/d", 2) gives "c/d".
  static std::string removeFirstSlashes(const std::string& text, int count);

  static bool isValidFloat(float value);
  static bool isValidVector3(const Ogre::Vector3& value);
  static bool isValidQuaternion(const Ogre::Quaternion& value);
  // Finite components and no zero scale component.
  static bool isValidTransformation(const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                    const Ogre::Vector3& scale);

  // (hit, distance along the ray); front faces always count, back faces only
  // when backSide is set. A miss is (false, 0).
  static std::pair<bool, float> checkRayTriangleIntersection(const Ogre::Ray& ray, const Ogre::Vector3& a,
                                                             const Ogre::Vector3& b, const Ogre::Vector3& c,
                                                             bool backSide);
  // The triangle of indices[first..first+2]; the caller guarantees those
  // three entries exist. An index not below vertexCount is a miss.
  static std::pair<bool, float> checkRayTriangleIntersectionWithIndices(
      const Ogre::Ray& ray, const Ogre::Vector3* vertices, const std::uint32_t* indices, std::uint64_t first,
      std::uint64_t vertexCount, bool backSide);

  // Pieces between delimiters as a line reader yields them: "a,,b" gives
  // a, "", b; a single trailing delimiter adds no empty piece.
  static std::vector<std::string> splitString(const std::string& text, char delimiter);
  // splitString, each piece stripped of spaces and tabs; empty pieces dropped.
  static std::vector<std::string> splitStringTrimmed(const std::string& text, char delimiter);
};

}  // namespace Zorvane3D
