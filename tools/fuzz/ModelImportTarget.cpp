// Model files as a game's assets bring them: the input's first line names
// the format ("obj", "gltf", "md5mesh"...), the rest is the file. The bytes
// go through our importer into an OGRE mesh, and through the node walk of
// the part meshes; the mesh made must be drawable.
//
// Assimp's own readers crash on some damaged files (a glTF skin without its
// matrices, an MD5 mesh without joints) and, not being instrumented, may
// also spoil the heap without a word. So the work runs in a child process
// that says when Assimp has read the file: a child that dies or hangs
// before that is a finding in Assimp, counted, saved under
// assimp-findings/ in the working folder (the first 50) and not a failure.
// A child that dies after it gets the input again in fresh children, whose
// heaps no earlier input can have spoiled (Assimp also reads memory it never
// wrote, so one input may fare differently from run to run): dying in all
// of them is a failure of our code; surviving once makes it a finding.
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

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace Zorvane3D::Fuzz {

namespace {

constexpr const char* kGroup = "General";
// Well inside the driver's own limit for one input.
constexpr int kChildMilliseconds = 4000;
constexpr std::size_t kSavedFindings = 50;
constexpr int kFreshRetries = 3;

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

// Our part: the node walk over what Assimp read, and the mesh codec's
// conversion, whose mesh must be drawable. `parsed` is called once Assimp
// alone has read the file, `converted` once our part is done, before
// Assimp releases its scenes.
void convert(const std::string& extension, const std::vector<std::uint8_t>& bytes,
             const std::function<void()>& parsed, const std::function<void()>& converted) {
  const std::string name = "fuzz." + extension;
  const ImportedModel plain = importModelBytes(name, kGroup, bytes, 0);
  const ImportedModel processed = importModelBytes(name, kGroup, bytes, meshImportFlags());
  parsed();
  if (plain && plain.scene()->mRootNode) {
    std::map<std::string, Ogre::Affine3> table;
    collectNodeDerivedTransforms(plain.scene()->mRootNode, plain.scene()->mRootNode->mTransformation, aiMatrix4x4(),
                                 table);
  }
  // The codec's own reading would run Assimp once more, after `parsed`.
  ModelFileCodec codec(extension);
  Ogre::MeshPtr mesh = Ogre::MeshManager::getSingleton().createManual(name, kGroup);
  try {
    codec.build(processed, *mesh);
    for (unsigned i = 0; i < mesh->getNumSubMeshes(); ++i) checkIndices(*mesh->getSubMesh(i));
  } catch (const Ogre::Exception&) {
    // An unreadable file is refused with OGRE's exception: its promise.
  }
  mesh.reset();
  Ogre::MeshManager::getSingleton().remove(name, kGroup);
  Ogre::SkeletonManager::getSingleton().removeAll();
  removeMaterialsOf(name);
  converted();
}

// The child process that does the work, one input after the other; a new
// one replaces a child that died or hung. Answers: 'p' once Assimp has read
// the file, 'c' once our part is done and 'k' once Assimp has released its
// scenes, or 'f' with the broken rule.
class Sandbox {
 public:
  enum class Outcome { Done, AssimpDied, OursDied };

  Sandbox() = default;
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox() { stop(); }

  Outcome run(const std::string& extension, const std::vector<std::uint8_t>& bytes) {
    if (child < 0) start();
    const std::uint64_t sizes[2] = {extension.size(), bytes.size()};
    bool alive = writeAll(toChild, sizes, sizeof sizes) && writeAll(toChild, extension.data(), extension.size()) &&
                 writeAll(toChild, bytes.data(), bytes.size());
    char answer = 0;
    alive = alive && next(answer) && answer == 'p';
    if (!alive) {
      stop();
      return Outcome::AssimpDied;
    }
    if (!next(answer)) {
      stop();
      return Outcome::OursDied;
    }
    if (answer == 'c') {
      if (next(answer) && answer == 'k') return Outcome::Done;
      stop();
      return Outcome::AssimpDied;
    }
    if (answer == 'f') {
      std::uint64_t length = 0;
      std::string message;
      if (readAll(fromChild, &length, sizeof length) && length < (1u << 16)) {
        message.resize(length);
        readAll(fromChild, message.data(), length);
      }
      throw FuzzFailure(message);
    }
    return Outcome::Done;
  }

 private:
  bool next(char& answer) {
    pollfd ready{fromChild, POLLIN, 0};
    return poll(&ready, 1, kChildMilliseconds) == 1 && readAll(fromChild, &answer, 1);
  }
  void start() {
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) throw std::runtime_error("cannot make pipes");
    std::fflush(nullptr);
    child = fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    if (child == 0) {
      // The driver's crash reports are the parent's to make.
      for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL}) ::signal(signal, SIG_DFL);
#if defined(__SANITIZE_ADDRESS__)
      __sanitizer_set_death_callback(nullptr);
#endif
      close(down[1]);
      close(up[0]);
      serve(down[0], up[1]);
    }
    close(down[0]);
    close(up[1]);
    toChild = down[1];
    fromChild = up[0];
  }
  [[noreturn]] static void serve(int in, int out) {
    std::uint64_t sizes[2];
    while (readAll(in, sizes, sizeof sizes)) {
      std::string extension(sizes[0], '\0');
      std::vector<std::uint8_t> bytes(sizes[1]);
      if (!readAll(in, extension.data(), extension.size()) || !readAll(in, bytes.data(), bytes.size())) break;
      try {
        convert(extension, bytes, [out] { writeAll(out, "p", 1); }, [out] { writeAll(out, "c", 1); });
        if (!writeAll(out, "k", 1)) break;
      } catch (const FuzzFailure& failure) {
        const std::string message = failure.what();
        const std::uint64_t length = message.size();
        writeAll(out, "f", 1);
        writeAll(out, &length, sizeof length);
        writeAll(out, message.data(), message.size());
      }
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
  ~ModelImportTarget() override {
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
    Sandbox::Outcome outcome = sandbox.run(extension, bytes);
    // The child that died is gone: each new run gets a fresh one.
    for (int retry = 0; retry < kFreshRetries && outcome == Sandbox::Outcome::OursDied; ++retry) {
      if (sandbox.run(extension, bytes) != Sandbox::Outcome::OursDied) outcome = Sandbox::Outcome::AssimpDied;
    }
    if (outcome == Sandbox::Outcome::OursDied) {
      throw FuzzFailure("our conversion of what Assimp read crashed or hung (the child's report is above)");
    }
    if (outcome == Sandbox::Outcome::AssimpDied) recordAssimpFinding(input);
  }

 private:
  void recordAssimpFinding(std::string_view input) {
    if (assimpFindings++ >= kSavedFindings) return;
    std::filesystem::create_directories("assimp-findings");
    char name[64];
    std::snprintf(name, sizeof name, "assimp-findings/%016zx", std::hash<std::string_view>()(input));
    std::ofstream(name, std::ios::binary) << input;
  }

  std::size_t assimpFindings = 0;
  // Outlives the root, whose prefab meshes release their buffers last.
  std::unique_ptr<Ogre::DefaultHardwareBufferManager> buffers;
  QuietOgre ogre;
  Sandbox sandbox;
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
