// The model importer program as the engine runs it: the file goes over
// the socket pair, companions are asked of the engine, the pictures inside
// the file come back decoded, and a crash, a loop or a limit ends the
// importer, never the engine.
#include "engine/models/ModelImporterProcess.h"
#include "engine/models/ModelPictureFixtures.h"
#include "engine/models/ModelWire.h"
#include "testing/TexturedModels.h"
#include "utils/storage/SideFilePath.h"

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

// The bytes are copied by length, not up to a NUL, so a binary glTF held in a std::string passes
// through whole.
std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A corpus file of the model-import fuzz target, without its first line
// (the extension).
std::vector<std::uint8_t> corpusFile(const std::string& name) {
  // Binary mode keeps line ends and control bytes as they are stored, which matters for files
  // whose exact bytes make Assimp crash or loop.
  std::ifstream in(std::filesystem::path(ZRV_MODEL_CORPUS_DIR) / name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Only the text after the first newline is returned. With no newline find gives npos, npos + 1
  // wraps to 0, and the whole text is kept.
  return bytesOf(text.substr(text.find('\n') + 1));
}

// One triangle with one library and one material, so a reply should hold one part, and its
// material depends only on how the test's callback answers for red.mtl.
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
  // Filled by the callback while runModelImporter is still running, so it can be checked as soon
  // as the run returns.
  std::vector<std::string> asked;
  const ModelImporterRun run = importObj(kTriangleObj, [&](const std::string& name) {
    asked.push_back(name);
    return std::optional(bytesOf("newmtl red\nKd 1 0 0\n"));
  });
  // Stops the test here on any other outcome, because the decoding below needs a complete reply.
  ASSERT_EQ(run.outcome, Outcome::Replied) << run.message;
  EXPECT_TRUE(run.parsed);
  // Comparing the whole vector checks the count as well as the name: a second request for red.mtl
  // would fail it.
  EXPECT_EQ(asked, std::vector<std::string>{"red.mtl"}) << "asked once, by its bare name";
  const ModelData data = ModelWire::decodeModelData(run.reply.data(), run.reply.size());
  // Asserted rather than expected, since parts[0] is read right after.
  ASSERT_EQ(data.parts.size(), 1u);
  EXPECT_EQ(data.parts[0].vertexCount, 3u);
  // Three vertices are few enough for 16-bit indices, so the one face lands in narrowIndices as
  // three entries.
  EXPECT_EQ(data.parts[0].narrowIndices.size(), 3u);
  ASSERT_LT(data.parts[0].material, data.materials.size());
  const ModelMaterial& red = data.materials[data.parts[0].material];
  EXPECT_EQ(red.name, "red");
  EXPECT_FALSE(red.standsForDefault);
  // Kd 1 0 0 of the served library: red 1 and green 0 show that its text was read and not just
  // asked for.
  EXPECT_EQ(red.diffuse[0], 1.0f);
  EXPECT_EQ(red.diffuse[1], 0.0f);
}

// What the importer made of a textured box's one material and its picture.
struct BoxPicture {
  // The defaults are what a failed import returns: no parts and no pictures, so a caller's own
  // checks fail too instead of passing on leftovers.
  std::size_t parts = 0;
  std::size_t pictures = 0;
  std::uint32_t materialPicture = kNoModelPicture;
  ModelPicture picture;
};

BoxPicture importedBoxPicture(const std::string& name, const std::string& file) {
  // The null companions mean these files get nothing from the engine: their pictures have to come
  // from the file itself.
  const ModelImporterRun run =
      runModelImporter(ModelImportPurpose::Mesh, name, bytesOf(file), nullptr, ModelImportLimits());
  EXPECT_EQ(run.outcome, Outcome::Replied) << name << " " << run.message;
  // The helper returns a value, and GoogleTest's ASSERT macros work only in void functions, so it
  // expects and then returns by hand.
  if (run.outcome != Outcome::Replied) return {};
  const ModelData data = ModelWire::decodeModelData(run.reply.data(), run.reply.size());
  BoxPicture box;
  box.parts = data.parts.size();
  box.pictures = data.pictures.size();
  // Both indices are checked before use. With no part, or a material out of range, the counts are
  // still returned and materialPicture stays kNoModelPicture.
  if (data.parts.empty() || data.parts[0].material >= data.materials.size()) return box;
  box.materialPicture = data.materials[data.parts[0].material].diffusePicture;
  if (box.materialPicture < data.pictures.size()) box.picture = data.pictures[box.materialPicture];
  return box;
}

// 8 x 8, its left half red, its right half green, opaque.
void expectRedGreenPixels(const ModelPicture& picture, const std::string& name) {
  // These three assertions keep the loop below inside the pixels: 8 x 8 pixels of 4 bytes are 256
  // bytes. A failed one leaves this helper but not the test that called it.
  ASSERT_EQ(picture.width, 8u) << name;
  ASSERT_EQ(picture.height, 8u) << name;
  ASSERT_EQ(picture.pixels.size(), 8u * 8 * 4) << name;
  for (std::size_t y = 0; y < 8; ++y) {
    for (std::size_t x = 0; x < 8; ++x) {
      // Rows are packed without padding, 4 bytes a pixel. Pixel x = 5, y = 2 starts at byte (2 * 8
      // + 5) * 4 = 84 and belongs to the green half.
      const std::uint8_t* pixel = &picture.pixels[(y * 8 + x) * 4];
      const bool left = x < 4;
      EXPECT_EQ(pixel[0], left ? 255 : 0) << name << " " << x << "," << y;
      EXPECT_EQ(pixel[1], left ? 0 : 255) << name << " " << x << "," << y;
      EXPECT_EQ(pixel[2], 0) << name << " " << x << "," << y;
      EXPECT_EQ(pixel[3], 255) << name << " " << x << "," << y;
    }
  }
}

TEST(ModelImporterProcess, aPictureInsideTheFileComesBackDecodedForItsMaterial) {
  namespace Textured = Testing::TexturedModels;
  // The same picture is carried in two ways, as binary data inside a .glb and as a data URI in a
  // .gltf, and both must end in the same pixels.
  const Textured::Files files[] = {Textured::glbWithPicture("box"), Textured::gltfWithDataUris("figure")};
  for (const Textured::Files& file : files) {
    const auto& [name, bytes] = *file.begin();
    const BoxPicture box = importedBoxPicture(name, bytes);
    EXPECT_EQ(box.parts, 1u) << name;
    ASSERT_EQ(box.pictures, 1u) << name;
    EXPECT_EQ(box.materialPicture, 0u) << name;
    // Assimp names an embedded picture by its index after a star, so "*0" is the first one in the
    // file.
    EXPECT_EQ(box.picture.reference, "*0") << name;
    // An empty reason marks a picture that was decoded; a skipped one carries text here and no
    // pixels.
    EXPECT_EQ(box.picture.skipped, "") << name;
    expectRedGreenPixels(box.picture, name);
  }
}

TEST(ModelImporterProcess, aPictureThatCannotBeDecodedCostsOnlyItself) {
  const std::string glb = Testing::TexturedModels::glbWithPicture("box").begin()->second;
  struct Case {
    const char* name;
    std::string file;
    // Only the start of the expected reason. Entries ending in "(" leave the decoder's own words
    // after it open.
    const char* reason;
  };
  // The two limits are tested apart. 16385 x 8 breaks the side limit with only 131080 pixels in
  // all, while 9000 x 9000 keeps each side below 16384 but makes 81000000 pixels, over 67108864.
  const Case cases[] = {
      {"garbled.glb", Testing::ModelPictureFixtures::withGarbledPicture(glb),
       "it is not a picture that can be decoded (unknown image type)"},
      // Past what the decoder takes at all, refused as it reads the header.
      {"huge.glb", Testing::ModelPictureFixtures::withDeclaredPictureSize(glb, 100000, 100000),
       "it is not a picture that can be decoded ("},
      {"wide.glb", Testing::ModelPictureFixtures::withDeclaredPictureSize(glb, kModelPictureMaxSide + 1, 8),
       "it is 16385 x 8 pixels: over the limit of 16384 a side"},
      {"square.glb", Testing::ModelPictureFixtures::withDeclaredPictureSize(glb, 9000, 9000),
       "it is 9000 x 9000 pixels: over the limit of 67108864 in all"},
      // The header says 8 x 9 pixels; the data holds 8 x 8.
      {"short.glb", Testing::ModelPictureFixtures::withDeclaredPictureSize(glb, 8, 9), "it could not be decoded ("},
  };
  for (const Case& c : cases) {
    const BoxPicture box = importedBoxPicture(c.name, c.file);
    EXPECT_EQ(box.parts, 1u) << c.name << ": the model still comes";
    ASSERT_EQ(box.pictures, 1u) << c.name;
    EXPECT_EQ(box.materialPicture, 0u) << c.name;
    // rfind with position 0 can match only at the start, so this tests for a prefix and ignores
    // whatever follows it.
    EXPECT_EQ(box.picture.skipped.rfind(c.reason, 0), 0u) << c.name << ": " << box.picture.skipped;
    // A skipped picture brings no partial data: no pixels and a width of 0, even where the header
    // was readable.
    EXPECT_TRUE(box.picture.pixels.empty()) << c.name;
    EXPECT_EQ(box.picture.width, 0u) << c.name;
  }
}

TEST(ModelImporterProcess, aRefusedLibraryLeavesItsMaterialToTheDefault) {
  // An empty optional is the engine's refusal of a companion. The import must still reply, with
  // the material marked as standing for the default.
  const ModelImporterRun run = importObj(kTriangleObj, [](const std::string&) { return std::nullopt; });
  ASSERT_EQ(run.outcome, Outcome::Replied) << run.message;
  const ModelData data = ModelWire::decodeModelData(run.reply.data(), run.reply.size());
  ASSERT_LT(data.parts[0].material, data.materials.size());
  EXPECT_TRUE(data.materials[data.parts[0].material].standsForDefault);
}

// Assimp tries names of its own after a refused one ("etc/passwd" for
// "/etc/passwd"): what reaches the engine is always a clean path below the
// model's folder, never one that climbs out of it or starts elsewhere.
TEST(ModelImporterProcess, onlyPathsBelowTheModelsFolderAreAskedFor) {
  std::vector<std::string> asked;
  // Of the five libraries only art/ok.mtl is a plain path below the folder. The others climb with
  // "..", start at the root, name a drive, or climb from inside a folder. The doubled backslash is
  // a single one in the file.
  const std::string obj = "mtllib ../up.mtl\nmtllib /etc/passwd\nmtllib C:\\x.mtl\nmtllib a/../../b.mtl\n"
                          "mtllib art/ok.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  const ModelImporterRun run = importObj(obj, [&](const std::string& name) {
    asked.push_back(name);
    return std::nullopt;
  });
  EXPECT_EQ(run.outcome, Outcome::Replied) << run.message;
  // Without this the loop below would also pass on an empty list, proving nothing.
  EXPECT_NE(std::find(asked.begin(), asked.end(), "art/ok.mtl"), asked.end());
  EXPECT_NE(std::find(asked.begin(), asked.end(), "x.mtl"), asked.end()) << "another machine's path by its file name";
  for (const std::string& name : asked) {
    // A path that SideFilePath::of returns unchanged is already in its final form, so the engine
    // can compare or join it as it stands.
    EXPECT_EQ(SideFilePath::of(name), name) << name;
    EXPECT_EQ(name.find_first_of("\\:"), std::string::npos) << name;
    // Stricter than needed, as it would also reject a name like "a..b", but no library above is
    // named that way.
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
  }
}

TEST(ModelImporterProcess, assimpsRefusalCarriesItsMessage) {
  // JSON cut off after its first key, so reading fails with an ordinary error and not with a
  // crash.
  const ModelImporterRun run =
      runModelImporter(ModelImportPurpose::Mesh, "broken.gltf", bytesOf("{\"asset\":"), nullptr, ModelImportLimits());
  EXPECT_EQ(run.outcome, Outcome::Refused);
  EXPECT_FALSE(run.parsed);
  EXPECT_FALSE(run.message.empty());
  // The message has to fit on one line.
  EXPECT_EQ(run.message.find('\n'), std::string::npos);
}

TEST(ModelImporterProcess, anAssimpCrashEndsTheImporterAlone) {
  const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, "broken.md5mesh",
                                                corpusFile("assimp-crash-md5-without-joints.md5mesh"), nullptr,
                                                ModelImportLimits());
  EXPECT_EQ(run.outcome, Outcome::Crashed);
  // Tells a crash while the file was being read from one after reading had finished.
  EXPECT_FALSE(run.parsed) << "inside Assimp's reader";
  // The text stops before the number, so the test does not depend on which signal ended the
  // process.
  EXPECT_NE(run.message.find("crashed (signal "), std::string::npos) << run.message;
}

TEST(ModelImporterProcess, aFileThatMakesAssimpLoopEndsAtTheCpuLimit) {
  ModelImportLimits limits;
  // The loop allocates as it goes, about 2.5 GB in its second of CPU here:
  // under the usual 4 GiB its memory limit ended it first on a quick machine.
  limits.cpuSeconds = 1;
  // 16384 MiB is 16 GiB, far above what the loop can take in its one second, so the CPU limit is
  // the first to be reached.
  limits.memoryMiB = 16384;
  const auto start = std::chrono::steady_clock::now();
  const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, "looping.md5mesh",
                                                corpusFile("assimp-hang-md5-cut-in-weights.md5mesh"), nullptr, limits);
  EXPECT_EQ(run.outcome, Outcome::CpuLimit) << run.message;
  // Shows that the CPU limit ended the run by itself and the wall clock did not step in first.
  EXPECT_LT(std::chrono::steady_clock::now() - start, limits.wallClock);
}

TEST(ModelImporterProcess, anImporterPastTheWallClockIsStopped) {
  ModelImportLimits limits;
  // Only the wall clock is shortened; the CPU and memory limits keep their defaults, so the same
  // looping file now ends as TimedOut.
  limits.wallClock = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, "looping.md5mesh",
                                                corpusFile("assimp-hang-md5-cut-in-weights.md5mesh"), nullptr, limits);
  EXPECT_EQ(run.outcome, Outcome::TimedOut);
  // Leaves generous room above the 300 ms for starting and stopping a process on a busy machine,
  // yet fails if the engine waits for the loop.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ModelImporterProcess, aReplyOverTheOutputLimitIsNotSent) {
  ModelImportLimits limits;
  // Too small for even this triangle: three vertices of position and normal, six floats each,
  // already take 72 bytes.
  limits.outputBytes = 64;
  const ModelImporterRun run = importObj(kTriangleObj, nullptr, limits);
  EXPECT_EQ(run.outcome, Outcome::Failed);
  EXPECT_NE(run.message.find("over its output limit"), std::string::npos) << run.message;
  // Nothing partial is handed over, so a caller cannot decode a cut reply by mistake.
  EXPECT_TRUE(run.reply.empty());
}

#if !defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's own reservations rule out an address-space limit.
TEST(ModelImporterProcess, aFileThatNeedsMoreThanTheMemoryLimitEndsTheImporter) {
  std::string obj;
  for (int i = 0; i < 400000; ++i) obj += "v " + std::to_string(i) + " 1 2\n";
  // OBJ counts vertices from 1. The last face starts at 399997 and uses 399999, which makes 133333
  // triangles; vertex 400000 stays unused.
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
  // Small enough for both ways of running out: a large but valid file, and a short one whose
  // reader keeps allocating.
  limits.memoryMiB = 48;
  for (const Case& c : cases) {
    const ModelImporterRun run = runModelImporter(ModelImportPurpose::Mesh, c.name, c.bytes, nullptr, limits);
    EXPECT_EQ(run.outcome, Outcome::OutOfMemory) << c.name << " " << run.message;
  }
}
#endif

}  // namespace
