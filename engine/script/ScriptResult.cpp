#include "engine/script/ScriptResult.h"

#include <sstream>

namespace Zorvane3D {

namespace {

// Lua ends a "--" comment at a carriage return as well as at a line feed, so
// a carriage return inside commented code starts the comment again.
std::string commented(const std::string& text) {
  std::string line = "-- ";
  for (char c : text) {
    line += c;
    if (c == '\r') line += "-- ";
  }
  return line;
}

// An error text inside a one-line comment header must stay on that line.
std::string oneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

}  // namespace

ScriptResult& ScriptResult::operator+=(const ScriptResult& child) {
  if (&child == this) {
    const ScriptResult copy = child;
    return *this += copy;
  }
  script += '\n';
  script += child.script;
  coroutineScript += child.coroutineScript;
  coroutineBody += child.coroutineBody;
  yieldCount += child.yieldCount;
  lines.insert(lines.end(), child.lines.begin(), child.lines.end());
  errors.insert(errors.end(), child.errors.begin(), child.errors.end());
  codeBlocks.insert(codeBlocks.end(), child.codeBlocks.begin(), child.codeBlocks.end());
  return *this;
}

void ScriptResult::rollback(std::int32_t lineCount) {
  if (lineCount < 0 || static_cast<std::size_t>(lineCount) > lines.size()) return;
  lines.resize(static_cast<std::size_t>(lineCount));
  rebuildScript();
}

void ScriptResult::commentOutLastNLines(std::int32_t lineCount, const std::string& errorText,
                                        const std::string& commandName, std::int32_t sourceOffset) {
  if (lineCount <= 0 || static_cast<std::size_t>(lineCount) > lines.size()) return;
  const std::size_t first = lines.size() - static_cast<std::size_t>(lineCount);
  for (std::size_t i = first; i < lines.size(); ++i) {
    ScriptLine& line = lines[i];
    line.flagged = false;
    line.errorText = errorText;
    if (i == first) {
      line.text = "-- [ERROR at " + commandName + ":" + std::to_string(sourceOffset) + "] " + oneLine(errorText) +
                  "\n" + commented(line.text);
    } else {
      line.text = commented(line.text);
    }
  }
  rebuildScript();
}

void ScriptResult::addCoroutineBlock(const std::string& code) {
  coroutineBody += code;
  coroutineBody += "\ncoroutine.yield()\n";
  ++yieldCount;
}

void ScriptResult::addCommentedCoroutineBlock(const std::string& code, const std::string& errorText,
                                              const std::string& commandName) {
  coroutineBody += "-- [VALIDATION ERROR in " + commandName + "]: " + oneLine(errorText) + "\n";
  std::istringstream stream(code);
  std::string line;
  while (std::getline(stream, line)) coroutineBody += commented(line) + "\n";
  coroutineBody += "coroutine.yield()\n";
  ++yieldCount;
}

void ScriptResult::rebuildScript() {
  script.clear();
  for (const ScriptLine& line : lines) {
    script += line.text;
    script += '\n';
  }
}

}  // namespace Zorvane3D
