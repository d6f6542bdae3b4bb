#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <string>

namespace Ogre {
class LogManager;
}  // namespace Ogre

namespace Zorvane3D {

class CodeSchema;
class ScriptParser;
class ScriptResult;

// What a headless compile needs of OGRE: its log manager alone, so the log
// goes to "ZrvCompiler.log" only and not to the console, whose lines are the
// compiler's own messages. No root, plug-in or render system is made.
struct CompilerOgre {
  CompilerOgre();
  CompilerOgre(CompilerOgre&&) noexcept;
  CompilerOgre& operator=(CompilerOgre&&) noexcept;
  ~CompilerOgre();

  std::unique_ptr<Ogre::LogManager> logManager;
};

// The folder of the data files. The default "Media" is the one beside the
// program, whatever the working folder, as the other programs find their
// own files; its name is matched ignoring letter case when no folder of
// exactly that name exists: the project's data folder is "media", and the
// compiler was made for file systems that ignore case. Any other path is
// used as given.
std::string locateMediaFolder(const std::string& mediaPath);

// The log of a headless run. Throws BrokenInstallFile when the media folder
// is missing or not a folder.
CompilerOgre initOgreHeadless(const std::string& mediaPath);

// "codeSchema.xml" of the media folder, read once for the whole run.
std::shared_ptr<CodeSchema> loadCodeSchema(const std::string& mediaPath);

// The script generator on the run's schema. A compile needs nothing else of
// the engine: no engine object is made, and the engine's libraries (renderer,
// window, physics, sound, network) are never loaded.
std::unique_ptr<ScriptParser> createScriptParser(std::shared_ptr<CodeSchema> schema);

// Hands the parsed document over to the document store as its main
// document, as the user wrote it (never written out and parsed again), and
// generates the program. Throws "Failed to load XML into source files", or
// when the program does not compile as a whole (checkProgramAsAWhole).
ScriptResult compileXmlToLua(ScriptParser& parser, pugi::xml_document&& document);

// Throws when a program too large for Lua's per-function limits does not
// compile; a program that cannot cross them is not compiled again.
void checkProgramAsAWhole(const std::string& program);

// Writes `text` whole, through a temporary file renamed over `path`. On
// failure returns false with the reason in `error`.
bool writeOutputFile(const std::string& path, const std::string& text, std::string& error);

// The assets-only document, two spaces per level (none on a very deep one),
// with the XML declaration.
bool generateAssetsXml(const pugi::xml_document& document, CodeSchema& schema, const std::string& path,
                       std::string& error);

// Four lines: the braces, "compilerVersion" and "yieldCount".
std::string metaJsonText(const ScriptResult& result);
bool generateMetaJson(const ScriptResult& result, const std::string& path, std::string& error);

}  // namespace Zorvane3D
