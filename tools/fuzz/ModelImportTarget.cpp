// Model files as a game's assets bring them: the input's first line names
// the format ("obj", "gltf", "md5mesh"...), the rest is the file. They go
// the engine's whole road: the model importer program reads the file
// (companions from the "General" group), the engine checks its reply and
// builds the OGRE mesh, or the node table, from it. The mesh made must be
// drawable, and a file that cannot be read must give one error line naming
// it.
//
// The reply's check is what keeps a misbehaving importer from the engine,
// so it is fuzzed further: every reply is checked again with a few of its
// bytes changed, and whatever passes is built too.
//
// The companion files it asks for come from a folder of the group that
// also holds a FIFO and links to files beside it: a companion served from
// outside the folder is a failure, one waited on a hang.
//
// What the file's text names beside it (libraries, buffers, pictures) is
// read in the engine's own process: each name must be a file's, never a
// data URI the file carries inside itself.
//
// Assimp crashes, loops and reads past its buffers on some damaged files.
// That ends the importer before it says Assimp has read the file, and is a
// finding in Assimp: counted, saved under assimp-findings/ in the working
// folder (the first 50), not a failure. An importer that ends after that
// point is run again, twice more (Assimp also reads memory it never wrote,
// so one input may fare differently from run to run): ending every time is
// a failure of our conversion; surviving once makes it a finding.
#include "engine/models/ModelImport.h"
#include "engine/models/ModelMeshBuilder.h"
#include "engine/models/ModelSideFiles.h"
#include "engine/models/ModelWire.h"
#include "engine/models/NodeTransforms.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/fuzz/QuietOgre.h"
#include "utils/storage/ModelSideFileNames.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreResourceGroupManager.h>
#include <OgreSkeletonManager.h>
#include <OgreSubMesh.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

#include <sys/stat.h>

namespace Zorvane3D::Fuzz {

namespace {

using Outcome = ModelImporterRun::Outcome;

constexpr const char* kGroup = "General";
// In every file beside the group's folder, never in one inside it.
constexpr std::string_view kOutsideMark = "zrv-outside-the-asset-folders";
constexpr std::size_t kSavedFindings = 50;
constexpr int kRuns = 3;
// Changed copies of each reply that are checked, and bytes changed in each.
constexpr int kChangedReplies = 4;
constexpr int kChangedBytes = 3;

// Every index of a part lies inside its vertices.
void checkIndices(const Ogre::SubMesh& submesh) {
  const Ogre::IndexData* indices = submesh.indexData;
  if (!indices || !indices->indexBuffer || indices->indexCount == 0) return;
  const std::size_t vertices = submesh.vertexData ? submesh.vertexData->vertexCount : 0;
  Ogre::HardwareBufferLockGuard lock(indices->indexBuffer, Ogre::HardwareBuffer::HBL_READ_ONLY);
  const bool wide = indices->indexBuffer->getType() == Ogre::HardwareIndexBuffer::IT_32BIT;
  for (std::size_t i = 0; i < indices->indexCount; ++i) {
    const std::size_t index = wide ? static_cast<const std::uint32_t*>(lock.pData)[indices->indexStart + i]
                                   : static_cast<const std::uint16_t*>(lock.pData)[indices->indexStart + i];
    if (index >= vertices) throw FuzzFailure("a part's index points past its vertices");
  }
}

void removeMaterialsOf(const std::string& name) {
  auto& materials = Ogre::MaterialManager::getSingleton();
  std::vector<Ogre::ResourceHandle> made;
  for (auto it = materials.getResourceIterator(); it.hasMoreElements(); it.moveNext()) {
    if (it.peekNextValue()->getName().rfind(name + "#", 0) == 0) made.push_back(it.peekNextKey());
  }
  for (const Ogre::ResourceHandle handle : made) materials.remove(handle);
}

// What the engine makes of checked records: the mesh, drawable, or the
// node table.
void use(const ModelData& data, ModelImportPurpose purpose, const std::string& name) {
  if (purpose == ModelImportPurpose::Nodes || purpose == ModelImportPurpose::Animation) {
    std::map<std::string, Ogre::Affine3> table;
    if (!data.nodes.empty()) {
      collectNodeDerivedTransforms(data.nodes, nodeTransform(data.nodes.front()), Ogre::Matrix4::IDENTITY, table);
    }
    return;
  }
  Ogre::MeshPtr mesh = loadMeshFromRecords(data, name, kGroup);
  for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i) checkIndices(*mesh->getSubMesh(i));
  mesh.reset();
  Ogre::MeshManager::getSingleton().remove(name, kGroup);
  Ogre::SkeletonManager::getSingleton().removeAll();
  removeMaterialsOf(name);
}

class ModelImportTarget final : public FuzzTarget {
 public:
  ModelImportTarget() {
    buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MeshManager::getSingleton()._initialise();
    // Well inside the driver's own limit for one input. Assimp's loops on
    // damaged MD5 files mostly allocate as they go: a smaller memory limit
    // ends them sooner than the CPU limit would.
    limits.memoryMiB = 512;
    limits.cpuSeconds = 2;
    limits.wallClock = std::chrono::milliseconds(4000);
    makeAssetFolder();
  }
  ~ModelImportTarget() override {
    Ogre::ResourceGroupManager::getSingleton().removeResourceLocation(assets.string(), kGroup);
    if (assimpFindings == 0) return;
    std::fprintf(stderr, "ZrvFuzz: model-import: %zu inputs crashed or hung Assimp itself (see assimp-findings/)\n",
                 assimpFindings);
  }

  void run(std::string_view input) override {
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos || newline == 0 || newline > 16) return;
    const std::string extension(input.substr(0, newline));
    const std::string_view file = input.substr(newline + 1);
    const std::vector<std::uint8_t> bytes(file.begin(), file.end());
    const std::size_t hash = std::hash<std::string_view>()(input);
    // Mostly meshes; the other purposes read the file as it is.
    const ModelImportPurpose purposes[] = {ModelImportPurpose::Mesh, ModelImportPurpose::Mesh,
                                           ModelImportPurpose::Mesh, ModelImportPurpose::Nodes,
                                           ModelImportPurpose::Animation, ModelImportPurpose::TextureNames};
    const ModelImportPurpose purpose = purposes[hash % std::size(purposes)];
    const std::string name = "fuzz." + extension;
    checkNamedFiles(bytes, extension);

    bool servedOutside = false;
    const ModelCompanions companions = watchedCompanions(name, servedOutside);
    ModelImporterRun run = runModelImporter(purpose, name, bytes, companions, limits);
    for (int again = 1; again < kRuns && endedInOurPart(run); ++again) {
      ModelImporterRun next = runModelImporter(purpose, name, bytes, companions, limits);
      if (!endedInOurPart(next)) {
        recordAssimpFinding(input);
        return;
      }
      run = std::move(next);
    }
    if (endedInOurPart(run)) {
      throw FuzzFailure("the importer ended in our conversion, after Assimp read the file, every time: " +
                        run.message);
    }
    if (servedOutside) throw FuzzFailure("the importer was served a file from outside the asset folder");
    const ModelImport imported = checkModelImport(name, run, limits);
    if (run.outcome == Outcome::Broken) throw FuzzFailure("the importer broke the protocol: " + run.message);
    if (run.outcome == Outcome::Replied && !imported) throw FuzzFailure("the importer's reply " + imported.reason);
    if (!imported) {
      checkErrorLine(imported.error, name);
      if (!run.parsed && run.outcome != Outcome::Refused && run.outcome != Outcome::OutOfMemory) {
        recordAssimpFinding(input);
      }
      return;
    }
    use(*imported.data, purpose, name);
    checkChangedReplies(run.reply, purpose, name, hash);
  }

 private:
  // The group's folder: a material library, FIFOs and links leading out of
  // it to files that carry kOutsideMark.
  void makeAssetFolder() {
    const char* home = std::getenv("HOME");
    const std::filesystem::path root = std::filesystem::path(home ? home : ".") / "model-import";
    assets = root / "assets";
    const std::filesystem::path outside = root / "outside";
    std::filesystem::create_directories(assets);
    std::filesystem::create_directories(outside);
    std::ofstream(assets / "box.mtl") << "newmtl red\nKd 1 0 0\n";
    std::ofstream(outside / "secret.mtl") << "# " << kOutsideMark << "\nnewmtl red\nKd 0 1 0\n";
    std::ofstream(outside / "secret.bin") << kOutsideMark << std::string(64, '\0');
    for (const char* fifo : {"pipe.mtl", "pipe.bin"}) {
      std::error_code error;
      std::filesystem::remove(assets / fifo, error);
      ::mkfifo((assets / fifo).c_str(), 0600);
    }
    for (const char* extension : {".mtl", ".bin"}) {
      const std::filesystem::path link = assets / (std::string("link") + extension);
      std::error_code error;
      std::filesystem::remove(link, error);
      std::filesystem::create_symlink(outside / (std::string("secret") + extension), link, error);
    }
    Ogre::ResourceGroupManager::getSingleton().addResourceLocation(assets.string(), "FileSystem", kGroup);
  }

  // The group's companions, noting any that carries kOutsideMark.
  static ModelCompanions watchedCompanions(const std::string& name, bool& servedOutside) {
    return [companions = groupCompanions(kGroup, "model-import", name), &servedOutside](const std::string& asked) {
      auto bytes = companions(asked);
      if (bytes && std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()).find(kOutsideMark) !=
                       std::string_view::npos) {
        servedOutside = true;
      }
      return bytes;
    };
  }

  static void checkNamedFiles(const std::vector<std::uint8_t>& bytes, const std::string& extension) {
    for (const std::string& named : ModelSideFileNames::namedBy(bytes, extension)) {
      if (named.empty() || named.rfind("data:", 0) == 0) {
        throw FuzzFailure("the file's text names '" + named + "' as a file beside it");
      }
    }
  }

  // Printable, and naming the file when its name is.
  static void checkErrorLine(const std::string& error, const std::string& name) {
    const auto control = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; };
    if (std::any_of(error.begin(), error.end(), control)) {
      throw FuzzFailure("the error is not one printable line: " + error);
    }
    if (std::none_of(name.begin(), name.end(), control) && error.find(name) == std::string::npos) {
      throw FuzzFailure("the error does not name the file: " + error);
    }
  }

  static bool endedInOurPart(const ModelImporterRun& run) {
    return run.parsed && (run.outcome == Outcome::Crashed || run.outcome == Outcome::CpuLimit ||
                          run.outcome == Outcome::TimedOut);
  }

  // The same reply with bytes changed where the input's hash says: refused
  // by the check, or safe to build.
  static void checkChangedReplies(const std::vector<std::uint8_t>& reply, ModelImportPurpose purpose,
                                  const std::string& name, std::size_t hash) {
    if (reply.empty()) return;
    std::mt19937_64 random(hash);
    for (int copy = 0; copy < kChangedReplies; ++copy) {
      std::vector<std::uint8_t> changed = reply;
      for (int change = 0; change < kChangedBytes; ++change) {
        changed[random() % changed.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      }
      ModelData data;
      try {
        data = ModelWire::decodeModelData(changed.data(), changed.size());
      } catch (const ModelWire::WireError&) {
        continue;
      }
      use(data, purpose, name);
    }
  }

  void recordAssimpFinding(std::string_view input) {
    if (assimpFindings++ >= kSavedFindings) return;
    std::filesystem::create_directories("assimp-findings");
    char name[64];
    std::snprintf(name, sizeof name, "assimp-findings/%016zx", std::hash<std::string_view>()(input));
    std::ofstream(name, std::ios::binary) << input;
  }

  ModelImportLimits limits;
  std::size_t assimpFindings = 0;
  std::filesystem::path assets;
  // Outlives the root, whose prefab meshes release their buffers last.
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
  QuietOgre ogre;
};

}  // namespace

FuzzTargetInfo modelImportTarget() {
  return {"model-import",
          {"obj\n", "gltf\n", "md5mesh\n", "dae\n", "ply\n", "stl\n", "v ", "vt ", "vn ", "f ", "l ", "p ",
           "o ", "g ", "usemtl ", "mtllib ", "../", "/etc/", "1e38", "-1e38", "nan", "0", "-1", "65536",
           "\"nodes\"", "\"children\"", "\"meshes\"", "\"mesh\"", "\"skin\"", "\"skins\"", "\"joints\"",
           "\"matrix\"", "\"scale\"", "\"accessors\"", "\"bufferViews\"", "\"byteOffset\"", "\"count\"",
           "\"uri\"", "data:application/octet-stream;base64,", "numJoints", "numMeshes", "joints {", "mesh {",
           "numverts", "vert", "numtris", "tri", "numweights", "weight", "( 0 0 0 )", "\"animations\"",
           "\"channels\"", "\"samplers\"", "numFrames", "frameRate", "hierarchy {", "baseframe {", "frame ",
           "box.mtl", "pipe.mtl", "link.mtl", "pipe.bin", "link.bin", "../outside/secret.mtl", "usemtl red",
           "glb\n", "\"images\"", "\"textures\"", "\"source\"", "\"mimeType\"", "image/png", "image/jpeg",
           "\"baseColorTexture\"", "data:image/png;base64,", "IHDR", "IDAT", "map_Kd "},
          [] { return std::make_unique<ModelImportTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
