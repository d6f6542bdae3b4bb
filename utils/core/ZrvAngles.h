#pragma once

namespace Zorvane3D {

// Degree and radian factors, for the engine's float maths and for the code
// that works on angles in double precision.
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr double kDegreesToRadiansDouble = 0.017453292519943295;
inline constexpr float kRadiansToDegrees = 57.295776f;
inline constexpr double kRadiansToDegreesDouble = 57.29577951308232;

}  // namespace Zorvane3D
