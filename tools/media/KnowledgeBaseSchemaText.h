#pragma once

#include <string>

namespace Zorvane3D {

class CodeSchema;

// The knowledge base's "schema" section: every command of the code schema
// with its attributes, their types, defaults and choices, as Markdown.
std::string knowledgeBaseSchemaText(CodeSchema& schema);

}  // namespace Zorvane3D
