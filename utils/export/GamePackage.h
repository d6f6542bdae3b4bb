#pragma once

#include <cstdint>

namespace Zorvane3D::GamePackage {

// A game package is a ZIP archive of these entries, each deflated, with no
// folder part. The writer adds them in this order; readers look them up by
// exact name. "bin.dat" is the checked Lua text of the game (the runtime
// runs text chunks only); "meta.json" carries "compilerVersion" and
// "yieldCount"; "assets.xml" lists the assets the game loads.
// The version that packages of this compiler carry; the runtime runs others
// only after its version-mismatch hook.
inline constexpr std::int32_t kCompilerVersion = 146;

inline constexpr const char* kMetaJsonEntry = "meta.json";
inline constexpr const char* kAssetsXmlEntry = "assets.xml";
inline constexpr const char* kBinDatEntry = "bin.dat";

// What the runtime accepts: the whole archive, and each entry uncompressed.
// The export refuses to make what the runtime would refuse.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{256} << 20;
inline constexpr std::uint64_t kMaxMetaJsonBytes = std::uint64_t{64} << 10;
inline constexpr std::uint64_t kMaxAssetsXmlBytes = std::uint64_t{32} << 20;
inline constexpr std::uint64_t kMaxBinDatBytes = std::uint64_t{128} << 20;

}  // namespace Zorvane3D::GamePackage
