#include "runtime/LuaFileToBytecode.h"

#include "engine/script/LuaChunkCheck.h"
#include "utils/core/ZrvLog.h"
#include "utils/export/GamePackage.h"
#include "utils/storage/FileManager.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace Zorvane3D {

namespace {

bool refuseOversized(const std::string& luaPath, std::uintmax_t size) {
  if (size <= GamePackage::kMaxBinDatBytes) return false;
  ZrvLog::message("LocalExportService: " + luaPath + " holds " + std::to_string(size) +
                  " bytes, more than a game package may carry (" + std::to_string(GamePackage::kMaxBinDatBytes) + ")");
  return true;
}

}  // namespace

bool luaFileToBytecode(const std::string& luaPath, std::vector<std::uint8_t>& bytecode) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(luaPath, ec);
  if (!ec && refuseOversized(luaPath, size)) return false;
  std::string text;
  if (ec || !FileManager::readTextFile(luaPath, text)) {
    ZrvLog::message("LocalExportService: luaL_loadfile failed: cannot open " + luaPath);
    return false;
  }
  // Again on what was read, should the file have grown meanwhile.
  if (refuseOversized(luaPath, text.size())) return false;
  LuaChunkCheck check;
  if (!check.validateScript(text, "=game")) {
    const std::string& message = check.getLastValidationError();
    ZrvLog::message("LocalExportService: luaL_loadfile failed: " + (message.empty() ? "unknown" : message));
    return false;
  }
  bytecode.insert(bytecode.end(), text.begin(), text.end());
  return true;
}

}  // namespace Zorvane3D
