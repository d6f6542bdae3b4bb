#include "runtime/GamePackageTestKit.h"

#include "runtime/LuaFileToBytecode.h"
#include "utils/export/BytecodeCompiler.h"

#include <zip.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <stdexcept>

namespace Zorvane3D::Testing {

namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("game package kit: ") + what);
}

void putLittleEndian32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::uint16_t littleEndian16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

std::string compiledGamePackage(const std::string& gameXml, const std::string& mediaDir,
                                const std::filesystem::path& workDir) {
  BytecodeCompileInput input;
  input.gameXml = gameXml;
  input.mediaPath = mediaDir;
  input.workDir = (workDir / "compile").string();
  input.luaDump = luaFileToBytecode;
  const BytecodeCompileResult result = BytecodeCompiler::compile(input);
  check(result.ok, ("compile: " + result.error).c_str());
  std::string error;
  const std::string zip = (workDir / "game.zip").string();
  check(BytecodeCompiler::buildPackage(result, zip, error), ("package: " + error).c_str());
  std::ifstream file(zip, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::string gamePackageBytes(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  check(buffer != nullptr, "no buffer");
  // The archive closes its source; the bytes are read back from it after.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  check(archive != nullptr, "cannot open");
  for (const auto& [name, content] : entries) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    check(source != nullptr, "no entry source");
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    check(index >= 0, "cannot add");
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
  }
  check(zip_close(archive) == 0, "cannot close");
  std::string bytes;
  check(zip_source_open(buffer) == 0, "cannot reopen");
  char chunk[65536];
  for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

std::string gamePackageOf(const std::string& lua, const std::string& assetsXml, std::int32_t yieldCount,
                          std::int32_t compilerVersion) {
  std::vector<std::pair<std::string, std::string>> entries = {
      {"meta.json", "{\"compilerVersion\": " + std::to_string(compilerVersion) +
                        ", \"yieldCount\": " + std::to_string(yieldCount) + "}"}};
  if (!assetsXml.empty()) entries.emplace_back("assets.xml", assetsXml);
  entries.emplace_back("bin.dat", lua);
  return gamePackageBytes(entries);
}

void setDeclaredSize(std::string& package, const std::string& entry, std::uint32_t size) {
  // Local header: name length at 26, size at 22, name at 30. Central
  // record: name length at 28, size at 24, name at 46.
  for (std::size_t at = 0; at + 46 <= package.size(); ++at) {
    if (package.compare(at, 4, "PK\x03\x04") == 0 && littleEndian16(package, at + 26) == entry.size() &&
        package.compare(at + 30, entry.size(), entry) == 0) {
      putLittleEndian32(package, at + 22, size);
    } else if (package.compare(at, 4, "PK\x01\x02") == 0 && littleEndian16(package, at + 28) == entry.size() &&
               package.compare(at + 46, entry.size(), entry) == 0) {
      putLittleEndian32(package, at + 24, size);
    }
  }
}

}  // namespace Zorvane3D::Testing
