// The model importer program as the engine runs it: the file goes over
// the socket pair, companions are asked of the engine, and a crash, a loop
// or a limit ends the importer, never the engine.
#include "engine/models/ModelImporterProcess.h"
#include "engine/models/ModelWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using namespace Zorvane3D;
using Outcome = ModelImporterRun::Outcome;

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A corpus file of the model-import fuzz target, without its first line
// (the extension).
std::vector<std::uint8_t> corpusFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(ZRV_MODEL_CORPUS_DIR) / name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return bytesOf(text.substr(text.find('\n') + 1));
}

const std::string kTriangleObj = "mtllib red.mtl\nusemtl red\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";

ModelImporterRun importObj(const std::string& obj, const ModelCompanions& companions,
                           const ModelImportLimits& limits = ModelImportLimits()) {
  return runModelImporter(ModelImportPurpose::Mesh, "tri.obj", bytesOf(obj), companions, limits);
}

TEST(ModelImporterProcess, theImporterIsFoundBesideTheEngine) {
  const std::filesystem::path program = modelImporterProgram();
  EXPECT_EQ(program.filename(), "ZrvModelImporter");
  EXPECT_TRUE(std::filesystem::exists(program)) << program;
}

TEST(ModelImporterProcess, aFileComesBackAsRecordsWithTheCompanionsTheEngineServed) {
  std::vector<std::string> asked;
  const ModelImporterRun run = importObj(kTriangleObj, [&](const std::string& name) {
    asked.push_back(name);
    return std::optional(bytesOf("newmtl red\nKd 1 0 0\n"));
  });
  ASSERT_EQ(run.outcome, Outcome::Replied) << run.message;
  EXPECT_TRUE(run.parsed);
  EXPECT_EQ(asked, std::vector<std::string>{"red.mtl"}) << "asked once, by its bare name";
  const ModelData data = ModelWire::decodeModelData(run.reply.data(), run.reply.size());
  ASSERT_EQ(data.parts.size(), 1u);
  EXPECT_EQ(data.parts[0].vertexCount, 3u);
  EXPECT_EQ(data.parts[0].narrowIndices.size(), 3u);
  ASSERT_LT(data.parts[0].material, data.materials.size());
  const ModelMaterial& red = data.materials[data.parts[0].material];
  EXPECT_EQ(red.name, "red");
  EXPECT_FALSE(red.standsForDefault);
  EXPECT_EQ(red.diffuse[0], 1.0f);
  EXPECT_EQ(red.diffuse[1], 0.0f);
}

TEST(ModelImporterProcess, aRefusedLibraryLeavesItsMaterialToTheDefault) {
  const ModelImporterRun run = importObj(kTriangleObj, [](const std::string&) { return std::nullopt; });
  ASSERT_EQ(run.outcome, Outcome::Replied) << run.message;
  const ModelData data = ModelWire::decodeModelData(run.reply.data(), run.reply.size());
  ASSERT_LT(data.parts[0].material, data.materials.size());
  EXPECT_TRUE(data.materials[data.parts[0].material].standsForDefault);
}

// Assimp tries a bare name of its own after a refused one ("passwd" for
// "/etc/passwd"): what reaches the engine never has a folder.
TEST(ModelImporterProcess, onlyBareNamesAreAskedFor) {
  std::vector<std::string> asked;
  const std::string obj = "mtllib ../up.mtl\nmtllib /etc/passwd\nmtllib C:\\x.mtl\nmtllib a/../../b.mtl\n"
                          "mtllib art/ok.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const ModelImporterRun run = importObj(obj, [&](const std::string& name) {
    asked.push_back(name);
    return std::nullopt;
  });
  EXPECT_EQ(run.outcome, Outcome::Replied) << run.message;
  EXPECT_NE(std::find(asked.begin(), asked.end(), "ok.mtl"), asked.end());
  for (const std::string& name : asked) {
    EXPECT_EQ(name.find_first_of("/\\:"), std::string::npos) << name;
    EXPECT_NE(name, "..");
  }
}

TEST(ModelImporterProcess, assimpsRefusalCarriesItsMessage) {
  const ModelImporterRun run =
      runModelImporter(ModelImportPurpose::Mesh, "broken.gltf", bytesOf("{\"asset\":"), nullptr, ModelImportLimits());
  EXPECT_EQ(run.outcome, Outcome::Refused);
  EXPECT_FALSE(run.parsed);
  EXPECT_FALSE(run.message.empty());
  EXPECT_EQ(run.message.find('\n'), std::string::npos);
}

TEST(ModelImporterProcess, anAssimpCrashEndsTheImporterAlone) {
  const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, "broken.md5mesh",
                                                corpusFile("assimp-crash-md5-without-joints.md5mesh"), nullptr,
                                                ModelImportLimits());
  EXPECT_EQ(run.outcome, Outcome::Crashed);
  EXPECT_FALSE(run.parsed) << "inside Assimp's reader";
  EXPECT_NE(run.message.find("crashed (signal "), std::string::npos) << run.message;
}

TEST(ModelImporterProcess, aFileThatMakesAssimpLoopEndsAtTheCpuLimit) {
  ModelImportLimits limits;
  // The loop allocates as it goes, about 2.5 GB in its second of CPU here:
  // under the usual 4 GiB its memory limit ended it first on a quick machine.
  limits.cpuSeconds = 1;
  limits.memoryMiB = 16384;
  const auto start = std::chrono::steady_clock::now();
  const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, "looping.md5mesh",
                                                corpusFile("assimp-hang-md5-cut-in-weights.md5mesh"), nullptr, limits);
  EXPECT_EQ(run.outcome, Outcome::CpuLimit) << run.message;
  EXPECT_LT(std::chrono::steady_clock::now() - start, limits.wallClock);
}

TEST(ModelImporterProcess, anImporterPastTheWallClockIsStopped) {
  ModelImportLimits limits;
  limits.wallClock = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, "looping.md5mesh",
                                                corpusFile("assimp-hang-md5-cut-in-weights.md5mesh"), nullptr, limits);
  EXPECT_EQ(run.outcome, Outcome::TimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ModelImporterProcess, aReplyOverTheOutputLimitIsNotSent) {
  ModelImportLimits limits;
  limits.outputBytes = 64;
  const ModelImporterRun run = importObj(kTriangleObj, nullptr, limits);
  EXPECT_EQ(run.outcome, Outcome::Failed);
  EXPECT_NE(run.message.find("over its output limit"), std::string::npos) << run.message;
  EXPECT_TRUE(run.reply.empty());
}

#if !defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own reservations rule out an address-space limit.
TEST(ModelImporterProcess, aFileThatNeedsMoreThanTheMemoryLimitEndsTheImporter) {
  std::string obj;
  for (int i = 0; i < 400000; ++i) obj += "v " + std::to_string(i) + " 1 2\n";
  for (int i = 1; i + 2 <= 400000; i += 3) {
    obj += "f " + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + "\n";
  }
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Assimp's MD5 reader loops on this file, allocating as it goes.
  const Case cases[] = {{"big.obj", bytesOf(obj)},
                        {"looping.md5mesh", corpusFile("assimp-hang-md5-cut-in-weights.md5mesh")}};
  ModelImportLimits limits;
  limits.memoryMiB = 48;
  for (const Case& c : cases) {
    const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, c.name, c.bytes, nullptr, limits);
    EXPECT_EQ(run.outcome, Outcome::OutOfMemory) << c.name << " " << run.message;
  }
}
#endif

}  // namespace
