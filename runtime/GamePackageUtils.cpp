#include "runtime/GamePackageUtils.h"

#include "utils/core/ZrvLog.h"
#include "utils/export/GamePackage.h"
#include "utils/storage/ZipReader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Zorvane3D {

namespace {

namespace Limits = Zorvane3D::GamePackage;

void logLine(const std::string& text) { ZrvLog::message("GamePackageUtils: " + ZrvLog::printable(text)); }

// The entry's bytes, or false after logging why it is refused. A missing
// entry is no refusal: it reads as empty.
bool readEntry(ZipReader& zip, const char* name, std::uint64_t limit, std::string& bytes) {
  switch (zip.read(name, limit, bytes)) {
    case ZipReader::Entry::found:
    case ZipReader::Entry::missing:
      return true;
    case ZipReader::Entry::tooLarge:
    case ZipReader::Entry::damaged:
      break;
  }
  logLine(zip.error());
  return false;
}

// A whole number within 32 bits; JSON numbers may be anything a double holds.
bool toInt32(const nlohmann::json& value, std::int32_t& out) {
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  if (value.is_boolean()) {
    out = value.get<bool>() ? 1 : 0;
    return true;
  }
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    const std::int64_t whole = value.get<std::int64_t>();
    if (whole < low || whole > high) return false;
    out = static_cast<std::int32_t>(whole);
    return true;
  }
  if (value.is_number_unsigned()) {
    const std::uint64_t whole = value.get<std::uint64_t>();
    if (whole > static_cast<std::uint64_t>(high)) return false;
    out = static_cast<std::int32_t>(whole);
    return true;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number) || number != std::floor(number) || number < low || number > high) return false;
    out = static_cast<std::int32_t>(number);
    return true;
  }
  return false;
}

}  // namespace

bool GamePackageUtils::parseMetaJson(const std::string& text, GamePackage& package, std::string& error) {
  const nlohmann::json meta = nlohmann::json::parse(text, nullptr, false);
  if (meta.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  if (!meta.is_object()) {
    error = "not a JSON object";
    return false;
  }
  for (const auto& [key, field] : {std::pair{"yieldCount", &package.yieldCount},
                                   std::pair{"compilerVersion", &package.compilerVersion}}) {
    const auto found = meta.find(key);
    if (found == meta.end()) continue;
    if (!toInt32(*found, *field)) {
      error = std::string(key) + " is not a whole number within 32 bits";
      return false;
    }
  }
  return true;
}

bool GamePackageUtils::extractMetaJson(ZipReader& zip, GamePackage& package) {
  std::string text;
  if (!readEntry(zip, Limits::kMetaJsonEntry, Limits::kMaxMetaJsonBytes, text)) return false;
  if (text.empty()) return true;
  std::string error;
  if (!parseMetaJson(text, package, error)) logLine("Failed to parse meta.json: " + error);
  return true;
}

bool GamePackageUtils::read(const void* data, std::size_t size, Contents& contents) {
  contents = {};
  if (size > Limits::kMaxPackageBytes) {
    logLine("package of " + std::to_string(size) + " bytes is over the limit of " +
            std::to_string(Limits::kMaxPackageBytes));
    return false;
  }
  ZipReader zip(data, size);
  if (!zip.isOpen()) {
    logLine("Failed to open ZIP archive");
    return false;
  }
  Contents read;
  if (!extractMetaJson(zip, read.meta) ||
      !readEntry(zip, Limits::kAssetsXmlEntry, Limits::kMaxAssetsXmlBytes, read.assetsXml) ||
      !readEntry(zip, Limits::kBinDatEntry, Limits::kMaxBinDatBytes, read.bytecode)) {
    return false;
  }
  if (read.bytecode.empty()) {
    logLine("No bytecode found for this platform");
    return false;
  }
  // Games run as text: a precompiled chunk would bypass Lua's checks of
  // what it loads.
  if (read.bytecode.rfind("\x1bLua", 0) == 0) {
    logLine("Precompiled Lua is not accepted in game packages");
    return false;
  }
  contents = std::move(read);
  return true;
}

}  // namespace Zorvane3D
