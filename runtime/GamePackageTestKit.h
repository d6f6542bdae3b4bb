#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace Zorvane3D::Testing {

// Game packages for tests, built in memory: a ZIP of the given entries, in
// order, deflated.
std::string gamePackageBytes(const std::vector<std::pair<std::string, std::string>>& entries);
// A package of "meta.json" (with these values), "assets.xml" (when not
// empty) and "bin.dat".
std::string gamePackageOf(const std::string& lua, const std::string& assetsXml = {}, std::int32_t yieldCount = 0,
                          std::int32_t compilerVersion = 146);
// The package of a game document as the export makes it, through the
// script compiler beside the test program; media from `mediaDir`, files in
// `workDir`. Throws std::runtime_error when a step fails.
std::string compiledGamePackage(const std::string& gameXml, const std::string& mediaDir,
                                const std::filesystem::path& workDir);
// Rewrites the uncompressed size that the entry's local header and central
// directory record declare, as a hostile package would.
void setDeclaredSize(std::string& package, const std::string& entry, std::uint32_t size);

}  // namespace Zorvane3D::Testing
