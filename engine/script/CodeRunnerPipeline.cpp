// The full pipeline: generation of the document, the hand-over to
// execution, and the pipeline's end.
#include "engine/script/CodeRunner.h"

#include "engine/script/ScriptParser.h"
#include "utils/core/ZrvGuarded.h"
#include "utils/core/ZrvLog.h"
#include "utils/storage/FileManager.h"

#include <filesystem>
#include <iostream>

namespace Zorvane3D {

void CodeRunner::startFullPipeline(pugi::xml_document* document, std::function<void()> complete,
                                   std::function<void(float)> progress, std::function<void()> onParsingComplete,
                                   int maxTimePerFrameMs) {
  const bool started = guarded("startFullPipeline", [&] {
    // An earlier pipeline is not stopped, but it will never report to its
    // caller again: its steps check the pipeline's identity.
    pipelineOnComplete = std::move(complete);
    pipelineOnProgress = std::move(progress);
    maxTimePerFrame = maxTimePerFrameMs;
    phase = 1;
    const std::uint64_t pipeline = pipelineId = ++nextId;
    trace("[Pipeline] Starting full pipeline (parsing -> execution)");
    parser->startIncrementalParsing(
        document,
        [this, pipeline, onParsingComplete = std::move(onParsingComplete)](ScriptResult result) {
          onParsed(pipeline, std::move(result), onParsingComplete);
        },
        [this, pipeline](float p) { reportPipelineProgress(pipeline, 0.5f * p); });
  });
  if (!started && phase == 1) abandonPipeline();
}

void CodeRunner::onParsed(std::uint64_t pipeline, ScriptResult result,
                          const std::function<void()>& onParsingComplete) {
  if (pipeline != pipelineId || phase != 1) return;
  trace("[Pipeline] Parsing complete, starting execution phase");
  saveLastScript(result.coroutineScript);
  phase = 2;
  if (onParsingComplete) {
    onParsingComplete();
    // The caller may have stopped the pipeline from its callback.
    if (pipeline != pipelineId) return;
  }
  loadCodeBlocks(result.coroutineScript, result.codeBlocks, result.yieldCount);
  runCodeBlocks([this, pipeline] { onPipelineExecuted(pipeline); },
                [this, pipeline](float p) { reportPipelineProgress(pipeline, 0.5f + 0.5f * p); }, maxTimePerFrame);
}

void CodeRunner::onPipelineExecuted(std::uint64_t pipeline) {
  if (pipeline != pipelineId) return;
  phase = 0;
  pipelineId = 0;
  trace("[Pipeline] Pipeline complete!");
  const auto callback = std::move(pipelineOnComplete);
  pipelineOnComplete = nullptr;
  pipelineOnProgress = nullptr;
  if (callback) callback();
}

void CodeRunner::reportPipelineProgress(std::uint64_t pipeline, float progress) {
  if (pipeline != pipelineId) return;
  // A copy: the callback may stop the runner, which releases it.
  const auto callback = pipelineOnProgress;
  if (callback) callback(progress);
}

void CodeRunner::abandonPipeline() {
  ZrvLog::message("CodeRunner: the generation ended without a program; the pipeline stops without completing");
  phase = 0;
  pipelineId = 0;
  pipelineOnComplete = nullptr;
  pipelineOnProgress = nullptr;
}

void CodeRunner::saveLastScript(const std::string& text) {
  // A copy of the last generated program for whoever debugs a game: under
  // the cache root, and nowhere without one.
  const std::string root = FileManager::getCachePath("Zorvane3D");
  if (root.empty()) return;
  const std::string path = (std::filesystem::path(root) / "lastScript.lua").string();
  if (FileManager::writeTextFile(path, text)) std::cout << "[Pipeline] Saved incremental script to: " << path << std::endl;
}

}  // namespace Zorvane3D
