// The AI knowledge-base file. Mutated whole files mostly fail zlib's
// checksum, so the input is also taken as a payload and packed first, which
// reaches the section table. The first byte chooses: even, the input is the
// file; odd, the rest is the payload.
#include "tools/fuzz/FuzzRegistry.h"
#include "tools/media/KnowledgeBasePacking.h"
#include "utils/ai/AiKnowledgeBase.h"

namespace Zorvane3D::Fuzz {

namespace {

class KnowledgeBaseTarget final : public FuzzTarget {
 public:
  void run(std::string_view input) override {
    if (input.empty() || (static_cast<unsigned char>(input[0]) & 1) == 0) {
      checkSound(AiKnowledgeBase::decode(input));
      return;
    }
    const std::string payload(input.substr(1));
    const AiKnowledgeBase::Content content = AiKnowledgeBase::decode(KnowledgeBasePacking::packFile(payload));
    checkSound(content);
    const bool table = payload.size() >= 8 && payload.compare(0, 4, "ZRK2") == 0;
    if (!table && content.prompt != payload) throw FuzzFailure("a plain payload is not the prompt");
    if (table && !content.order.empty()) {
      std::vector<KnowledgeBasePacking::Section> sections;
      for (const std::string& name : content.order) sections.emplace_back(name, content.sections.at(name));
      // Repacked with each name's last text, the table reads back the same.
      const AiKnowledgeBase::Content again =
          AiKnowledgeBase::decode(KnowledgeBasePacking::packFile(KnowledgeBasePacking::sectionTable(sections)));
      if (again.order != content.order || again.sections != content.sections || again.prompt != content.prompt) {
        throw FuzzFailure("a section table does not read back the same after repacking");
      }
    }
  }

 private:
  static void checkSound(const AiKnowledgeBase::Content& content) {
    std::string prompt;
    for (const std::string& name : content.order) {
      const auto found = content.sections.find(name);
      if (found == content.sections.end()) throw FuzzFailure("a listed section has no text");
      if (name != "mcp") prompt += found->second;
    }
    if (!content.order.empty() && prompt != content.prompt) throw FuzzFailure("the prompt is not its sections joined");
    if (content.order.empty() && !content.sections.empty()) throw FuzzFailure("sections without a file order");
  }
};

}  // namespace

FuzzTargetInfo knowledgeBaseTarget() {
  return {"knowledge-base",
          {"ZRK2", "mcp", "instructions", std::string("\x00\x00\x00\x00", 4), std::string("\x01\x00\x00\x00", 4),
           std::string("\x03\x00\x00\x00", 4), std::string("\xff\xff\xff\xff", 4), std::string("\x00\x00\x00\x04", 4),
           std::string("\x78\xda", 2), "\x01", "\x03"},
          [] { return std::make_unique<KnowledgeBaseTarget>(); }};
}

}  // namespace Zorvane3D::Fuzz
