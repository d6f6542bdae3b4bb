// Model files as a game's assets bring them: the input's first line names
// the format ("obj", "gltf", "md5mesh"...), the rest is the file. The bytes
// go through our importer into an OGRE mesh, and through the node walk of
// the part meshes; the mesh made must be drawable.
//
// Assimp's own readers crash on some damaged files (a glTF skin without its
// matrices, an MD5 mesh without joints). Each input is therefore read by
// Assimp alone in a child process first: an input that kills or hangs the
// child is a finding in Assimp, counted, saved under assimp-findings/ in the
// working folder (the first 50) and not given to our code; the others run
// whole in this process.
#include "engine/models/ModelFileCodec.h"
#include "engine/models/ModelImport.h"
#include "engine/models/NodeTransforms.h"
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/fuzz/QuietOgre.h"

#include <OgreDefaultHardwareBufferManager.h>
#include <OgreMaterialManager.h>
#include <OgreMesh.h>
#include <OgreMeshManager.h>
#include <OgreSkeletonManager.h>
#include <OgreSubMesh.h>
#include <assimp/scene.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

namespace Zorvane3D::Fuzz {

namespace {

constexpr const char* kGroup = "General";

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

// Well inside the driver's own limit for one input.
constexpr int kChildMilliseconds = 4000;
constexpr std::size_t kSavedFindings = 50;

bool writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool readAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

// A child process that reads files with Assimp alone, with and without
// post-processing, one after the other; a new one replaces a child that
// died or hung.
class AssimpSandbox {
 public:
  AssimpSandbox(const AssimpSandbox&) = delete;
  AssimpSandbox& operator=(const AssimpSandbox&) = delete;
  AssimpSandbox() = default;
  ~AssimpSandbox() { stop(); }

  bool survives(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    if (child < 0) start();
    const std::uint64_t sizes[2] = {name.size(), bytes.size()};
    bool alive = writeAll(toChild, sizes, sizeof sizes) && writeAll(toChild, name.data(), name.size()) &&
                 writeAll(toChild, bytes.data(), bytes.size());
    pollfd answer{fromChild, POLLIN, 0};
    char done = 0;
    alive = alive && poll(&answer, 1, kChildMilliseconds) == 1 && readAll(fromChild, &done, 1);
    if (!alive) stop();
    return alive;
  }

 private:
  void start() {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) throw std::runtime_error("cannot make pipes");
    std::fflush(nullptr);
    child = fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    if (child == 0) {
      // The driver's crash report is for the parent's inputs.
      for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) ::signal(signal, SIG_DFL);
      close(down[1]);
      close(up[0]);
      serve(down[0], up[1]);
      _exit(0);
    }
    close(down[0]);
    close(up[1]);
    toChild = down[1];
    fromChild = up[0];
  }
  [[noreturn]] static void serve(int in, int out) {
    std::uint64_t sizes[2];
    while (readAll(in, sizes, sizeof sizes)) {
      std::string name(sizes[0], '\0');
      std::vector<std::uint8_t> bytes(sizes[1]);
      if (!readAll(in, name.data(), name.size()) || !readAll(in, bytes.data(), bytes.size())) break;
      importModelBytes(name, kGroup, bytes, meshImportFlags());
      importModelBytes(name, kGroup, bytes, 0);
      if (!writeAll(out, "k", 1)) break;
    }
    _exit(0);
  }
  void stop() {
    if (child < 0) return;
    close(toChild);
    close(fromChild);
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    child = -1;
  }

  pid_t child = -1;
  int toChild = -1;
  int fromChild = -1;
};

class ModelImportTarget final : public FuzzTarget {
 public:
  ModelImportTarget() {
    buffers = std::make_unique<Ogre::DefaultHardwareBufferManager>();
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::MeshManager::getSingleton()._initialise();
  }

  void run(std::string_view input) override {
    const auto newline = input.find('\n');
    if (newline == std::string_view::npos || newline == 0 || newline > 16) return;
    const std::string extension(input.substr(0, newline));
    const std::string_view file = input.substr(newline + 1);
    const std::string name = "fuzz." + extension;

    std::vector<std::uint8_t> bytes(file.begin(), file.end());
    if (!sandbox.survives(name, bytes)) {
      recordAssimpFinding(input);
      return;
    }
    const ImportedModel plain = importModelBytes(name, kGroup, bytes, 0);
    if (plain && plain.scene()->mRootNode) {
      std::map<std::string, Ogre::Affine3> table;
      collectNodeDerivedTransforms(plain.scene()->mRootNode, plain.scene()->mRootNode->mTransformation,
                                   aiMatrix4x4(), table);
    }

    ModelFileCodec codec(extension);
    Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, kGroup);
    try {
      Ogre::DataStreamPtr stream(new Ogre::MemoryDataStream(const_cast<char*>(file.data()), file.size(), false, true));
      codec.decode(stream, Ogre::Any(mesh.get()));
      for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i) checkIndices(*mesh->getSubMesh(i));
    } catch (const Ogre::Exception&) {
      // An unreadable file is refused with OGRE's exception: its promise.
    }
    mesh.reset();
    Ogre::MeshManager::getSingleton().remove(name, kGroup);
    Ogre::SkeletonManager::getSingleton().removeAll();
    removeMaterialsOf(name);
  }

 private:
  void recordAssimpFinding(std::string_view input) {
    if (assimpFindings++ >= kSavedFindings) return;
    std::filesystem::create_directories("assimp-findings");
    char name[64];
    std::snprintf(name, sizeof name, "assimp-findings/%016zx", std::hash<std::string_view>()(input));
    std::ofstream(name, std::ios::binary) << input;
  }

 public:
  ~ModelImportTarget() override {
    if (assimpFindings) {
      std::fprintf(stderr, "ZrvFuzz: model-import: %zu inputs crashed or hung Assimp itself (see assimp-findings/)\n",
                   assimpFindings);
    }
  }

 private:
  std::size_t assimpFindings = 0;
  AssimpSandbox sandbox;

  static void removeMaterialsOf(const std::string& name) {
    auto& materials = Ogre::MaterialManager::getSingleton();
    std::vector<Ogre::ResourceHandle> made;
    for (auto it = materials.getResourceIterator(); it.hasMoreElements(); it.moveNext()) {
      if (it.peekNextValue()->getName().rfind(name + "#", 0) == 0) made.push_back(it.peekNextKey());
    }
    for (const Ogre::ResourceHandle handle : made) materials.remove(handle);
  }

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
           "numverts", "vert", "numtris", "tri", "numweights", "weight", "( 0 0 0 )"},
          [] { return std::make_unique<ModelImportTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
