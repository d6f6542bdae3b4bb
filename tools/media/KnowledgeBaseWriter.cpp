// Writes media/ai_kb.dat at build time: the section texts of the knowledge
// base folder and the command reference made from the code schema, packed,
// compressed and scrambled.
//
//   ZrvKnowledgeBaseWriter <section folder> <codeSchema.xml> <output file>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/document/CodeSchema.h"
#include "tools/media/KnowledgeBasePacking.h"
#include "tools/media/KnowledgeBaseSchemaText.h"
#include "utils/ai/AiKnowledgeBaseFormat.h"
#include "utils/storage/AtomicFileWriter.h"

namespace {

using Zorvane3D::KnowledgeBasePacking::Section;

// File order, so that the prompt (every section but "mcp") is the first five.
const char* const kSectionNames[] = {"instructions", "protocol", "schema", "assets", "examples", "mcp"};

// Binary mode keeps the bytes as they are on disk. A missing or empty file throws with its path,
// so that the build stops and does not ship a knowledge base with a blank section.
std::string readSectionFile(const std::filesystem::path& folder, const std::string& name) {
  const std::filesystem::path path = folder / (name + ".md");
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("missing knowledge-base section file " + path.string());
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) throw std::runtime_error("cannot read knowledge-base section file " + path.string());
  if (text.str().empty()) throw std::runtime_error("empty knowledge-base section file " + path.string());
  return text.str();
}

// Errors from loading are thrown again with the schema's path in front, so the message names the
// file whatever the loader reported. A schema that loads but holds no commands is refused too, as
// its reference would be just the introduction.
std::string schemaSection(const std::string& schemaPath) {
  std::shared_ptr<Zorvane3D::CodeSchema> schema;
  try {
    schema = Zorvane3D::CodeSchema::fromFile(schemaPath);
  } catch (const std::exception& error) {
    throw std::runtime_error("cannot read the code schema " + schemaPath + ": " + error.what());
  }
  if (schema->getCommands("").empty()) throw std::runtime_error("the code schema " + schemaPath + " has no commands");
  return Zorvane3D::knowledgeBaseSchemaText(*schema);
}

}  // namespace

// Everything is read, packed and checked in memory before the output path is touched, so a bad
// input creates no file. The exit code is 2 for wrong usage and 1 for a failure, whose reason goes
// to standard error.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <section folder> <codeSchema.xml> <output file>\n", argv[0]);
    return 2;
  }
  try {
    std::vector<Section> sections;
    for (const char* name : kSectionNames) {
      // "schema" is generated from the XML file; the other five names are read as <name>.md from
      // the section folder. The order of the names becomes the order in the file.
      sections.emplace_back(name,
                            std::string(name) == "schema" ? schemaSection(argv[2]) : readSectionFile(argv[1], name));
    }
    const std::string payload = Zorvane3D::KnowledgeBasePacking::sectionTable(sections);
    // The limit applies to the payload before compression, since that is what a reader has to hold
    // after unpacking.
    if (payload.size() > Zorvane3D::AiKnowledgeBaseFormat::kMaxPayloadSize) {
      throw std::runtime_error("the knowledge base is larger than the reader's 64 MiB");
    }
    const std::string file = Zorvane3D::KnowledgeBasePacking::packFile(payload);
    const std::filesystem::path output(argv[3]);
    // A bare file name such as ai_kb.dat has no parent path, so there is no folder to create.
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    std::string error;
    if (!Zorvane3D::AtomicFileWriter::write(output, file.data(), file.size(), error)) {
      throw std::runtime_error("cannot write " + output.string() + ": " + error);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "ZrvKnowledgeBaseWriter: %s\n", error.what());
    return 1;
  }
  return 0;
}
