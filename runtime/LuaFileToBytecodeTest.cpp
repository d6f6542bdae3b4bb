#include "runtime/LuaFileToBytecode.h"

#include "utils/export/BytecodeCompiler.h"
#include "utils/export/GamePackage.h"
#include "utils/export/ProcessRunner.h"
#include "utils/storage/FileManager.h"

#include "testing/HeadlessOgre.h"
#include "testing/ScopedEnv.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
namespace fs = std::filesystem;

namespace {

std::string runtimeFileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// luac5.4 with the given arguments; true when it exited with 0.
bool luac(const std::vector<std::string>& arguments, std::string* output = nullptr) {
  std::int32_t code = -1;
  return ProcessRunner::run(ZRV_LUAC, arguments, &code, output) && code == 0;
}

class LuaFileToBytecodeTest : public ::testing::Test {
 protected:
  HeadlessOgre ogre;
  TempDir home;
  ScopedEnv homeEnv{"HOME", home.path().string()};
  ScopedEnv dataEnv{"XDG_DATA_HOME", (home / "data").string()};
  ScopedEnv cacheEnv{"XDG_CACHE_HOME", (home / "cache").string()};
  TempDir work;

  BytecodeCompileInput firstGame(BytecodeCompileInput::LuaDump luaDump = luaFileToBytecode) const {
    return BytecodeCompileInput{runtimeFileText(std::string(ZRV_SAMPLES_DIR) + "/FirstGame.xml"), "",
                                (work / "job").string(), std::move(luaDump)};
  }
};

}  // namespace

TEST_F(LuaFileToBytecodeTest, theSampleCompilesIntoCheckedLuaText) {
  const BytecodeCompileResult result = BytecodeCompiler::compile(firstGame());
  ASSERT_TRUE(result.ok) << result.error;
  const fs::path job = fs::absolute(work / "job");
  for (const char* name : {"input.xml", "script.lua", "assets.xml", "meta.json", "bin.dat", "ZrvCompiler.log"}) {
    EXPECT_TRUE(fs::is_regular_file(job / name)) << name;
  }
  const std::string binDat = runtimeFileText(job / "bin.dat");
  EXPECT_EQ(binDat, runtimeFileText(job / "script.lua"));
  EXPECT_NE(binDat.rfind("\x1bLua", 0), 0u);
  EXPECT_TRUE(luac({"-p", (job / "bin.dat").string()}));
  EXPECT_TRUE(ogre.log().contains("BytecodeCompiler::compile: mediaPath='" + FileManager::getExecutableDir() +
                                  "/media' \u2014 launching ZrvCompiler"));
}

TEST_F(LuaFileToBytecodeTest, binaryChunksAndSyntaxErrorsAreRefused) {
  std::ofstream(work / "good.lua") << "local x = 1\nreturn x\n";
  ASSERT_TRUE(luac({"-o", (work / "good.luac").string(), (work / "good.lua").string()}));
  std::ofstream(work / "broken.lua") << "local x = \nend\n";
  const std::pair<const char*, const char*> cases[] = {
      {"good.luac", "LocalExportService: luaL_loadfile failed: attempt to load a binary chunk"},
      {"broken.lua", "LocalExportService: luaL_loadfile failed: game:2: unexpected symbol near 'end'"},
      {"missing.lua", "LocalExportService: luaL_loadfile failed: cannot open "},
  };
  for (const auto& [name, logLine] : cases) {
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(luaFileToBytecode((work / name).string(), bytes)) << name;
    EXPECT_TRUE(bytes.empty()) << name;
    EXPECT_TRUE(ogre.log().contains(logLine)) << name;
  }
  std::vector<std::uint8_t> bytes{'x'};
  EXPECT_TRUE(luaFileToBytecode((work / "good.lua").string(), bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "xlocal x = 1\nreturn x\n");
}

TEST_F(LuaFileToBytecodeTest, aCompileWhoseLuaIsABinaryChunkFails) {
  // The compiler's Lua replaced by its luac output before the check.
  const BytecodeCompileResult result =
      BytecodeCompiler::compile(firstGame([](const std::string& luaPath, std::vector<std::uint8_t>& bytes) {
        const std::string compiled = luaPath + ".luac";
        if (!luac({"-o", compiled, luaPath})) return false;
        fs::rename(compiled, luaPath);
        return luaFileToBytecode(luaPath, bytes);
      }));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error,
            "luaDump failed to produce bytecode from " + (fs::absolute(work / "job") / "script.lua").string());
  EXPECT_TRUE(ogre.log().contains("LocalExportService: luaL_loadfile failed: attempt to load a binary chunk"));
}

TEST_F(LuaFileToBytecodeTest, aFileLargerThanAPackageMayCarryIsRefusedUnread) {
  const fs::path huge = work / "huge.lua";
  std::ofstream(huge) << "";
  fs::resize_file(huge, GamePackage::kMaxBinDatBytes + 1);
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(luaFileToBytecode(huge.string(), bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(ogre.log().contains("LocalExportService: " + huge.string() +
                                  " holds 134217729 bytes, more than a game package may carry (134217728)"));
}
