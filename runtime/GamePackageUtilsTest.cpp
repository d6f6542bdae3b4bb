#include "runtime/GamePackageUtils.h"

#include "runtime/GamePackageTestKit.h"
#include "testing/LogRecorder.h"
#include "testing/PeakMemory.h"
#include "utils/export/GamePackage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

using namespace Zorvane3D;
using namespace Zorvane3D::Testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class GamePackageUtilsTest : public ::testing::Test {
 protected:
  // The lines the reader logged.
  std::vector<std::string> packageLines() {
    std::vector<std::string> found;
    for (const std::string& line : log.recorder().lines()) {
      if (line.rfind("GamePackageUtils: ", 0) == 0) found.push_back(line);
    }
    return found;
  }

  TestLogManager log;
  GamePackageUtils::Contents contents;
};

TEST_F(GamePackageUtilsTest, aPackageGivesItsEntriesAndMetadata) {
  const std::string package = gamePackageOf("x = 1", "<Quillmoor3D/>", 7, 146);
  ASSERT_TRUE(GamePackageUtils::read(package.data(), package.size(), contents));
  EXPECT_EQ(contents.bytecode, "x = 1");
  EXPECT_EQ(contents.assetsXml, "<Quillmoor3D/>");
  EXPECT_EQ(contents.meta.yieldCount, 7);
  EXPECT_EQ(contents.meta.compilerVersion, 146);
  EXPECT_TRUE(packageLines().empty());

  // Other entries are ignored; missing optional ones read as nothing.
  const std::string bare = gamePackageBytes({{"bin.dat", "y = 2"}, {"extra.txt", "?"}});
  ASSERT_TRUE(GamePackageUtils::read(bare.data(), bare.size(), contents));
  EXPECT_EQ(contents.bytecode, "y = 2");
  EXPECT_TRUE(contents.assetsXml.empty());
  EXPECT_EQ(contents.meta.compilerVersion, 0);
}

// Every refusal is one line naming what was refused, and leaves nothing.
TEST_F(GamePackageUtilsTest, hostilePackagesAreRefusedWithOneLineEach) {
  using namespace Zorvane3D::GamePackage;
  std::string overBinDat(kMaxBinDatBytes + 1, '\0');
  // 10 MiB that deflate cannot shrink, then zeros past the limit.
  std::mt19937 random(5);
  for (std::size_t i = 0; i < (std::size_t{10} << 20); ++i) overBinDat[i] = static_cast<char>(random());
  std::string inflatesPast = gamePackageBytes({{"bin.dat", overBinDat}});
  overBinDat.clear();
  overBinDat.shrink_to_fit();
  ASSERT_GT(inflatesPast.size(), std::size_t{10} << 20);
  setDeclaredSize(inflatesPast, "bin.dat", 100);

  std::string declaresFourGiB = gamePackageOf("x = 1");
  // 0xffffffff would ask for a ZIP64 record: the largest plain size.
  setDeclaredSize(declaresFourGiB, "bin.dat", 0xfffffffeU);
  std::string understates = gamePackageOf(std::string(4096, 'x'));
  setDeclaredSize(understates, "bin.dat", 16);
  std::string randomBytes(100000, '\0');
  for (char& c : randomBytes) c = static_cast<char>(random());
  const std::string good = gamePackageOf("x = 1", "<Quillmoor3D/>");

  struct Case {
    std::string name;
    std::string bytes;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"inflating past the cap", inflatesPast, "bin.dat: inflates past the 100 bytes it declares"},
      {"declaring 4 GiB", declaresFourGiB, "bin.dat: declares 4294967294 bytes, over the limit of 134217728"},
      {"understating its size", understates, "bin.dat: inflates past the 16 bytes it declares"},
      {"random bytes", randomBytes, "Failed to open ZIP archive"},
      {"half a package", good.substr(0, good.size() / 2), "Failed to open ZIP archive"},
      {"no bytes", "", "Failed to open ZIP archive"},
      {"no bin.dat", gamePackageBytes({{"meta.json", "{}"}}), "No bytecode found for this platform"},
      {"an empty bin.dat", gamePackageOf(""), "No bytecode found for this platform"},
      {"a binary chunk", gamePackageOf("\x1bLuaT\x00 chunk"), "Precompiled Lua is not accepted in game packages"},
      {"meta.json over its cap", gamePackageBytes({{"meta.json", std::string(kMaxMetaJsonBytes + 1, ' ')},
                                                    {"bin.dat", "x = 1"}}),
       "meta.json: declares 65537 bytes, over the limit of 65536"},
      {"assets.xml over its cap", gamePackageBytes({{"assets.xml", std::string(kMaxAssetsXmlBytes + 1, ' ')},
                                                     {"bin.dat", "x = 1"}}),
       "assets.xml: declares 33554433 bytes, over the limit of 33554432"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.recorder().clear();
    contents.bytecode = "stale";
    const bool peakReset = PeakMemory::reset();
    const std::size_t before = PeakMemory::currentBytes();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(GamePackageUtils::read(c.bytes.data(), c.bytes.size(), contents));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The package is in memory already. Nothing is allocated for what an
    // entry declares, so a refusal stays far below any entry's cap.
    if (peakReset) EXPECT_LT(PeakMemory::peakBytes() - std::min(before, PeakMemory::peakBytes()), std::size_t{4} << 20);
    EXPECT_TRUE(contents.bytecode.empty());
    const std::vector<std::string> lines = packageLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr(c.line));
  }
}

TEST_F(GamePackageUtilsTest, aPackageOverItsCapIsNotOpened) {
  const std::uint64_t size = Zorvane3D::GamePackage::kMaxPackageBytes + 1;
  // Never read: the size alone refuses it.
  static const char nothing = 0;
  EXPECT_FALSE(GamePackageUtils::read(&nothing, size, contents));
  EXPECT_THAT(packageLines(), ::testing::ElementsAre("GamePackageUtils: package of 268435457 bytes is over the "
                                                     "limit of 268435456"));
}

TEST_F(GamePackageUtilsTest, metadataTakesWholeNumbersWithin32Bits) {
  struct Case {
    std::string json;
    std::int32_t yieldCount;
    std::int32_t compilerVersion;
    bool parses;
  };
  const std::vector<Case> cases = {
      {R"({"yieldCount": 12, "compilerVersion": 146, "other": [1]})", 12, 146, true},
      {R"({"yieldCount": 3.0, "compilerVersion": -2147483648})", 3, -2147483648, true},
      {R"({"yieldCount": true, "compilerVersion": false})", 1, 0, true},
      {R"({})", 0, 0, true},
      {R"({"yieldCount": 1e300, "compilerVersion": 146})", 0, 0, false},
      {R"({"yieldCount": 3e9, "compilerVersion": 146})", 0, 0, false},
      {R"({"yieldCount": 3000000000, "compilerVersion": 146})", 0, 0, false},
      {R"({"yieldCount": -2147483649})", 0, 0, false},
      {R"({"yieldCount": 1.5, "compilerVersion": 146})", 0, 0, false},
      // The value read before the bad one stays.
      {R"({"yieldCount": 4, "compilerVersion": "146"})", 4, 0, false},
      {R"([146])", 0, 0, false},
      {R"({"yieldCount": )", 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    log.recorder().clear();
    const std::string package = gamePackageBytes({{"meta.json", c.json}, {"bin.dat", "x = 1"}});
    ASSERT_TRUE(GamePackageUtils::read(package.data(), package.size(), contents));
    EXPECT_EQ(contents.meta.yieldCount, c.yieldCount);
    EXPECT_EQ(contents.meta.compilerVersion, c.compilerVersion);
    const std::vector<std::string> lines = packageLines();
    if (c.parses) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_THAT(lines[0], StartsWith("GamePackageUtils: Failed to parse meta.json: "));
    }
  }
}

TEST_F(GamePackageUtilsTest, aDeepAssetListIsTakenWhole) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  for (int i = 0; i < 100000; ++i) deep += "</a>";
  const std::string package = gamePackageOf("x = 1", deep);
  ASSERT_TRUE(GamePackageUtils::read(package.data(), package.size(), contents));
  EXPECT_EQ(contents.assetsXml, deep);
}

}  // namespace
