#pragma once

#include "engine/models/ModelCompanions.h"
#include "engine/models/ModelData.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D {

// The limits the model importer program runs under: its address space, its
// CPU time (the kernel ends it past them), the size of its reply, and the
// time the engine waits for it before ending it.
struct ModelImportLimits {
  std::uint64_t memoryMiB = 4096;
  std::uint64_t cpuSeconds = 20;
  std::uint64_t outputBytes = std::uint64_t{1} << 30;
  std::chrono::milliseconds wallClock{40000};

  // The process's limits, which every import uses.
  static ModelImportLimits& current();
};

// How one run of the importer ended.
struct ModelImporterRun {
  enum class Outcome {
    // `reply` holds the reply, not yet checked.
    Replied,
    // Assimp refused the file; `message` is Assimp's.
    Refused,
    // The importer said why it failed (`message`).
    Failed,
    OutOfMemory,
    // It ended without an answer; `message` says how.
    Crashed,
    CpuLimit,
    TimedOut,
    // It broke the protocol or went past its output limit (`message`).
    Broken,
    // It could not be started (`message`).
    NotStarted,
  };
  Outcome outcome = Outcome::NotStarted;
  // Whether Assimp had read the file before the run ended.
  bool parsed = false;
  std::vector<std::uint8_t> reply;
  std::string message;
};

// Runs ZrvModelImporter (found beside the engine library) under `limits`:
// started with posix_spawn and an argv array, it gets the file's name and
// bytes over a socket pair, asks for the companion files it needs, which
// `companions` answers, and sends its reply back. The importer is always
// ended and reaped before this returns.
ModelImporterRun runModelImporter(ModelImportPurpose purpose, const std::string& name,
                                  const std::vector<std::uint8_t>& bytes, const ModelCompanions& companions,
                                  const ModelImportLimits& limits);

// The importer program: ZrvModelImporter in the folder of the library that
// holds the engine (of the program itself when it is linked in).
const std::string& modelImporterProgram();

}  // namespace Zorvane3D
