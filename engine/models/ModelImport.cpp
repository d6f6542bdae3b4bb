/*
 * Turns a run of the importer program into checked records or one worded error. importModelFile
 * runs the program and passes the result to checkModelImport, which decodes a reply and words
 * everything else.
 */
#include "engine/models/ModelImport.h"

#include "engine/models/ModelWire.h"

namespace Zorvane3D {

namespace {

using Outcome = ModelImporterRun::Outcome;

// Names come from documents: one line whatever they hold.
std::string printable(std::string text) {
  for (char& c : text) {
    // Without the cast, where char is signed, the bytes of UTF-8 letters would be negative and
    // turn into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

std::string reasonOf(const ModelImporterRun& run, const ModelImportLimits& limits) {
  switch (run.outcome) {
    case Outcome::Replied:
      // checkModelImport handles a reply before it comes here.
      return {};
    case Outcome::Refused:
    case Outcome::Failed:
      return run.message;
    case Outcome::OutOfMemory:
      return "it went past its memory limit of " + std::to_string(limits.memoryMiB) + " MiB";
    case Outcome::Crashed:
      return run.message.empty() ? "it crashed" : run.message;
    case Outcome::CpuLimit:
      return "it went past its CPU limit of " + std::to_string(limits.cpuSeconds) + " s";
    case Outcome::TimedOut:
      return "it took longer than " + std::to_string(limits.wallClock.count()) + " ms and was stopped";
    case Outcome::Broken:
      return "it broke the protocol: " + run.message;
    case Outcome::NotStarted:
      return "it could not be started: " + run.message;
  }
  return run.message;
}

}  // namespace

ModelImport checkModelImport(const std::string& name, const ModelImporterRun& run, const ModelImportLimits& limits) {
  ModelImport result;
  result.outcome = run.outcome;
  result.parsed = run.parsed;
  if (run.outcome == Outcome::Replied) {
    try {
      // On success both reason and error stay empty; a malformed reply leaves data empty and falls
      // through to the error line below.
      result.data = ModelWire::decodeModelData(run.reply.data(), run.reply.size());
      return result;
    } catch (const ModelWire::WireError& error) {
      result.reason = std::string("its reply is malformed: ") + error.what();
    }
  } else {
    result.reason = reasonOf(run, limits);
  }
  // Assimp is named only when it refused the file itself; a crash, a limit or a malformed reply is
  // put down to the importer program.
  const char* reader = run.outcome == Outcome::Refused ? "Assimp" : "ZrvModelImporter";
  result.error = std::string(reader) + " could not read " + printable(name) + ": " + result.reason;
  return result;
}

ModelImport importModelFile(const std::string& name, ModelImportPurpose purpose, const std::vector<std::uint8_t>& bytes,
                            const ModelCompanions& companions) {
  // Read once, so the limits quoted in an error are those the run had.
  const ModelImportLimits limits = ModelImportLimits::current();
  return checkModelImport(name, runModelImporter(purpose, name, bytes, companions, limits), limits);
}

}  // namespace Zorvane3D
