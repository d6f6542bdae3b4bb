#pragma once

#include "engine/script/CodeBlock.h"
#include "engine/script/ScriptError.h"
#include "engine/script/ScriptLine.h"
#include "engine/script/ScriptText.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Zorvane3D {

// What one step of Lua generation produced: the text, its errors, one record
// per line, runnable blocks and the pieces of the coroutine form of the
// program. Generators return it by value and append their children's
// results with +=: a child appended as a temporary is moved in (its text
// spliced, its records moved, the smaller side into the larger), so a
// result's cost does not grow with how deeply its elements nest.
class ScriptResult {
 public:
  ScriptResult& operator+=(const ScriptResult& child);
  ScriptResult& operator+=(ScriptResult&& child);

  // Keeps the first `lineCount` lines and rebuilds `script` from them.
  void rollback(std::int32_t lineCount);
  // Turns the last `lineCount` lines into Lua comments under an error header
  // naming the command and its source offset, and rebuilds `script`.
  void commentOutLastNLines(std::int32_t lineCount, const std::string& errorText, const std::string& commandName,
                            std::int32_t sourceOffset);
  // Adds a block, then a yield point, to the coroutine body.
  void addCoroutineBlock(const ScriptText& code);
  // Adds a block as comments under a validation-error header, then a yield
  // point, so resume counts do not depend on which blocks failed.
  void addCommentedCoroutineBlock(const std::string& code, const std::string& errorText,
                                  const std::string& commandName);

  ScriptText script;
  std::vector<ScriptError> errors;
  std::deque<ScriptLine> lines;
  std::vector<CodeBlock> codeBlocks;
  std::string coroutineScript;
  std::string coroutineBody;
  std::int32_t yieldCount = 0;

 private:
  void rebuildScript();
};

}  // namespace Zorvane3D
