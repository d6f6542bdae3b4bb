// Frame-budgeted generation of the coroutine form of the program: each
// resumption of a parsing coroutine generates one top-level element, and the
// finished program is handed to a callback.
#include "engine/script/ScriptParser.h"

#include "engine/document/ZrvSourceFiles.h"
#include "engine/script/LuaLocalBudget.h"
#include "utils/core/ZrvLog.h"

#include <string>
#include <utility>

namespace Zorvane3D {

void ScriptParser::startIncrementalParsing(pugi::xml_document* document,
                                           std::function<void(ScriptResult)> onComplete,
                                           std::function<void(float)> onProgress) {
  const std::lock_guard<std::mutex> lock(mutex);
  // The previous generation goes first, its callbacks uncalled.
  parsingCoroutine.reset();
  incrementalState.reset();
  ++generationSerial;

  auto state = std::make_unique<IncrementalParsingState>();
  state->doc = document;
  state->onComplete = std::move(onComplete);
  state->onProgress = std::move(onProgress);
  state->store = ZrvSourceFiles::getInstance();
  state->storeEpoch = state->store->getStructureEpoch();

  pugi::xml_node root = document ? document->document_element() : pugi::xml_node();
  for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) ++state->total;

  resetMainVaribles();
  locals->clear();
  collectAllGlobalNames(root);
  state->result.coroutineScript = coroutinePrelude(root);

  incrementalState = std::move(state);
  parsingCoroutine = std::make_unique<Generator<int>>(createParsingCoroutine());
}

Generator<int> ScriptParser::createParsingCoroutine() {
  IncrementalParsingState* state = incrementalState.get();
  if (!state || !state->doc) co_return;
  pugi::xml_node root = state->doc->document_element();
  declareRootLocals(root, state->result);
  for (int pass = 0; pass < 3; ++pass) {
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
      if (!belongsToPass(child, pass)) continue;
      parseNodeToResult(child, state->result, pass == 0);
      ++state->processed;
      co_yield state->processed;
    }
  }
}

bool ScriptParser::processParsingFrame(int maxTimeMs) {
  if (!incrementalState || !parsingCoroutine) return false;
  const std::uint64_t serial = generationSerial;
  try {
    const FrameTime start = clock();
    while (!parsingCoroutine->done()) {
      // The coroutine holds a place among the document's elements: once they
      // may have been freed it must not run again.
      if (documentChangedDuringGeneration()) {
        ZrvLog::message("[ScriptParser] Generation abandoned: the document changed while it was being generated");
        stopIncrementalParsing();
        return false;
      }
      parsingCoroutine->resume();
      if (serial != generationSerial) return isParsingInProgress();
      const IncrementalParsingState& state = *incrementalState;
      if (state.onProgress && state.total > 0) {
        // A copy: the callback may end the generation that owns it.
        const auto onProgress = state.onProgress;
        onProgress(static_cast<float>(state.processed) / static_cast<float>(state.total));
        if (serial != generationSerial) return isParsingInProgress();
      }
      if (elapsedMilliseconds(start, clock()) >= maxTimeMs) return true;
    }

    finalizeParsingResult(incrementalState->result);
    reportErrors(incrementalState->doc ? incrementalState->doc->document_element() : pugi::xml_node(),
                 incrementalState->result);
    // The generation is over before its callback runs, which may start the
    // next one.
    const auto finished = std::move(incrementalState);
    const auto finishedCoroutine = std::move(parsingCoroutine);
    ++generationSerial;
    if (finished->onComplete) finished->onComplete(std::move(finished->result));
    return false;
  } catch (const std::exception& error) {
    ZrvLog::error("processParsingFrame", error.what());
  } catch (...) {
    ZrvLog::unknownError("processParsingFrame");
  }
  return true;
}

bool ScriptParser::isParsingInProgress() const { return incrementalState && parsingCoroutine; }

float ScriptParser::getParsingProgress() const {
  if (!incrementalState || incrementalState->total == 0) return 0.0f;
  return static_cast<float>(incrementalState->processed) / static_cast<float>(incrementalState->total);
}

void ScriptParser::stopIncrementalParsing() {
  if (!incrementalState) return;
  incrementalState.reset();
  parsingCoroutine.reset();
  ++generationSerial;
}

void ScriptParser::finalizeParsingResult(ScriptResult& result) {
  if (!result.coroutineBody.empty()) {
    result.coroutineScript.reserve(result.coroutineScript.size() + result.coroutineBody.size() + 4096);
    result.coroutineScript += "\nmain.init = function()\n";
    result.coroutineScript += result.coroutineBody;
    result.coroutineScript +=
        "end\n"
        "main.co = coroutine.create(main.init)\n";
    result.coroutineScript += getCoroutineSetupScript();
  }
}

void ScriptParser::parseChildrensAsCoroutine(pugi::xml_node& node, ScriptResult& result, int pass) {
  ZrvLog::message("[ScriptParser] parseChildrensAsCoroutine pass=" + std::to_string(pass) + " node=" + node.name());
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (std::string_view(child.name()) == "Loop") {
      ZrvLog::message("[ScriptParser] Found Loop in pass " + std::to_string(pass));
    }
    try {
      if (belongsToPass(child, pass)) parseNodeToResult(child, result, false);
    } catch (const std::exception& error) {
      result.errors.emplace_back(child, error.what());
    }
  }
}

void ScriptParser::addLuaMainWithCoroutine(ScriptResult& result, pugi::xml_document* document) {
  pugi::xml_node root = document ? document->document_element() : pugi::xml_node();
  declareRootLocals(root, result);
  for (int pass = 0; pass < 3; ++pass) parseChildrensAsCoroutine(root, result, pass);
}

void ScriptParser::declareRootLocals(pugi::xml_node& root, ScriptResult& result) {
  // The top-level elements are blocks of main.init's body, which the locals
  // of the root's variables begin.
  ScriptResult declared;
  declareBlockLocals(root, declared);
  if (!declared.script.empty()) result.addCoroutineBlock(declared.script);
}

void ScriptParser::setClock(FrameClock newClock) { clock = std::move(newClock); }

std::string ScriptParser::coroutinePrelude(const pugi::xml_node& root) {
  ScriptResult scratch;
  addLuaSettings(scratch);
  scanXmlForRuntimeFlags(root, scratch);
  addLuaFunctions(scratch);
  addProjectGuidSetup(scratch, root);
  scratch.script +=
      "main = {}\n"
      "main.globalVars = {}\n"
      "setmetatable(main.globalVars, _globalVarsMT)\n"
      "main.globalVars.functions = {}\n";
  return scratch.script.str();
}

bool ScriptParser::belongsToPass(pugi::xml_node& node, int pass) {
  const bool first = shouldParseFirst(node);
  const bool last = shouldParseLast(node);
  return (pass == 0 && first) || (pass == 1 && !first && !last) || (pass == 2 && last);
}

bool ScriptParser::documentChangedDuringGeneration() const {
  return incrementalState && incrementalState->store &&
         incrementalState->store->getStructureEpoch() != incrementalState->storeEpoch;
}

}  // namespace Zorvane3D
