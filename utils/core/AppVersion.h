#pragma once

namespace Zorvane3D {

// The application's version: written into saved game documents, compared
// with the update feed, and naming the export templates' folder and URL.
inline constexpr const char* kAppVersion = "2.2.1";

}  // namespace Zorvane3D
