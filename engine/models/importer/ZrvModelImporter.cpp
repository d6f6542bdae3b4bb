// ZrvModelImporter: reads one model file with Assimp for the engine, which
// starts it beside its own programs for every model file it imports.
// Assimp crashes, loops and spoils its heap on some damaged files; here that
// ends this small process, not the game.
//
//   ZrvModelImporter --memory-limit MIB --cpu-limit SECONDS --output-limit BYTES
//       the engine's request on standard input, the answer on standard
//       output (both one socket; frames of ModelWire.h)
//   ZrvModelImporter --extensions
//       the file extensions Assimp reads, one a line, lower case
//
// It reads nothing from the disk: the companion files a model names are
// asked of the engine, which serves them from the game's resources.
#include "engine/models/ModelWire.h"
#include "engine/models/importer/ModelFileReader.h"

#include <assimp/Importer.hpp>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Zorvane3D;
using ModelWire::Frame;

constexpr int kIn = 0;
constexpr int kOut = 1;

struct Limits {
  std::uint64_t memoryMiB = 0;
  std::uint64_t cpuSeconds = 0;
  std::uint64_t outputBytes = 0;
};

bool readAll(void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(kIn, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

bool writeAll(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(kOut, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The engine is gone or broke the protocol: nothing is left to answer.
[[noreturn]] void leave() { ::_exit(2); }

void send(Frame type, const void* payload, std::size_t size) {
  std::uint8_t header[ModelWire::kFrameHeaderSize];
  ModelWire::writeFrameHeader(header, type, size);
  if (!writeAll(header, sizeof header) || !writeAll(payload, size)) leave();
}

void sendFailure(ModelWire::FailureKind kind, const std::string& message) {
  std::string payload(1, static_cast<char>(kind));
  payload += message;
  send(Frame::Failure, payload.data(), payload.size());
}

// The next frame from the engine, at most `limit` bytes of payload.
std::pair<Frame, std::vector<std::uint8_t>> receive(std::uint64_t limit) {
  std::uint8_t header[ModelWire::kFrameHeaderSize];
  if (!readAll(header, sizeof header)) leave();
  const ModelWire::FrameHeader frame = ModelWire::readFrameHeader(header);
  if (frame.length > limit) leave();
  std::vector<std::uint8_t> payload(frame.length);
  if (!readAll(payload.data(), payload.size())) leave();
  return {frame.type, std::move(payload)};
}

std::optional<std::vector<std::uint8_t>> askEngine(const std::string& name) {
  send(Frame::Ask, name.data(), name.size());
  auto [type, payload] = receive(UINT64_MAX);
  if (type == Frame::Companion) return std::move(payload);
  if (type != Frame::Refused) leave();
  return std::nullopt;
}

std::uint64_t number(const char* text) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') {
    std::fprintf(stderr, "ZrvModelImporter: not a number: %s\n", text);
    std::exit(2);
  }
  return value;
}

Limits readLimits(int argc, char** argv) {
  Limits limits;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--memory-limit") {
      limits.memoryMiB = number(argv[i + 1]);
    } else if (option == "--cpu-limit") {
      limits.cpuSeconds = number(argv[i + 1]);
    } else if (option == "--output-limit") {
      limits.outputBytes = number(argv[i + 1]);
    } else {
      std::fprintf(stderr, "ZrvModelImporter: unknown option %s\n", option.c_str());
      std::exit(2);
    }
  }
  if (argc % 2 == 0 || limits.memoryMiB == 0 || limits.cpuSeconds == 0 || limits.outputBytes == 0) {
    std::fprintf(stderr, "usage: ZrvModelImporter --memory-limit MIB --cpu-limit SECONDS --output-limit BYTES\n");
    std::exit(2);
  }
  return limits;
}

// Set before any input is read, hard limits included, so nothing the file
// does can raise them again. Past the CPU seconds the kernel sends SIGXCPU,
// a second later SIGKILL.
void applyLimits(const Limits& limits) {
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer reserves terabytes of address space for itself before
  // main: under it the memory limit would refuse every allocation.
  const rlim_t bytes = limits.memoryMiB * 1024 * 1024;
  const rlimit memory{bytes, bytes};
  setrlimit(RLIMIT_AS, &memory);
#endif
}

int printExtensions() {
  std::string list;
  Assimp::Importer().GetExtensionList(list);
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    std::string extension = list.substr(start, end - start);
    start = end + 1;
    if (extension.rfind("*.", 0) == 0) extension.erase(0, 2);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!extension.empty()) std::printf("%s\n", extension.c_str());
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_NUMERIC, "C");
  // Ended here, before the leak check of a sanitized build looks at Assimp.
  if (argc == 2 && std::strcmp(argv[1], "--extensions") == 0) ::_exit(printExtensions());
  const Limits limits = readLimits(argc, argv);
  applyLimits(limits);
  try {
    auto [type, payload] = receive(UINT64_MAX);
    if (type != Frame::Import) leave();
    const ModelWire::ImportRequest request = ModelWire::decodeRequestHead(payload);
    readModelFile(
        request.purpose, request.name, payload.data() + request.bytesOffset, payload.size() - request.bytesOffset,
        askEngine, modelPictureBudget(limits.outputBytes), [] { send(Frame::Parsed, nullptr, 0); },
        [&limits](ModelData data) {
          const std::vector<std::uint8_t> reply = ModelWire::encodeModelData(data);
          if (reply.size() > limits.outputBytes) {
            sendFailure(ModelWire::FailureKind::Failed,
                        "its reply of " + std::to_string(reply.size()) + " bytes is over its output limit");
          } else {
            send(Frame::Reply, reply.data(), reply.size());
          }
          // Assimp's scene is not released: it crashes doing so for some
          // damaged files, and the process ends here anyway.
          ::_exit(0);
        });
  } catch (const AssimpRefusal& refusal) {
    sendFailure(ModelWire::FailureKind::AssimpRefused, refusal.what());
  } catch (const std::bad_alloc&) {
    sendFailure(ModelWire::FailureKind::OutOfMemory, {});
  } catch (const std::exception& error) {
    sendFailure(ModelWire::FailureKind::Failed, error.what());
  }
  ::_exit(0);
}
