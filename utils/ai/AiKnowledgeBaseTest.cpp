#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <random>
#include <sstream>

#include "tools/media/KnowledgeBasePacking.h"
#include "utils/ai/AiKnowledgeBase.h"
#include "utils/ai/AiKnowledgeBaseFormat.h"

using namespace Zorvane3D;
namespace Pack = KnowledgeBasePacking;

namespace {

using Content = AiKnowledgeBase::Content;

// A header declaring `declared`, then `body` as it stands (not scrambled).
std::string rawFile(std::uint64_t declared, const std::string& body) {
  std::string file(AiKnowledgeBaseFormat::kIdentity.begin(), AiKnowledgeBaseFormat::kIdentity.end());
  for (int i = 0; i < 8; ++i) file.push_back(static_cast<char>((declared >> (8 * i)) & 0xFF));
  return file + body;
}

std::string withCount(std::string table, std::uint32_t count) {
  for (int i = 0; i < 4; ++i) table[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return table;
}

void expectEmpty(const Content& content) {
  EXPECT_EQ(content.prompt, "");
  EXPECT_TRUE(content.sections.empty());
  EXPECT_TRUE(content.order.empty());
}

}  // namespace

TEST(AiKnowledgeBaseHeader, fileMustBeLongerThanHeaderAndDeclareOneByteTo64MiB) {
  const struct {
    const char* name;
    std::string file;
    std::optional<std::uint64_t> declared;
  } cases[] = {
      {"header alone (40 bytes)", rawFile(5, ""), std::nullopt},
      {"41 bytes", rawFile(5, "x"), 5},
      {"declared 0", rawFile(0, "x"), std::nullopt},
      {"declared 64 MiB", rawFile(67108864, "x"), 67108864},
      {"declared 64 MiB + 1", rawFile(67108865, "x"), std::nullopt},
      {"declared 2^64 - 1", rawFile(~0ULL, "x"), std::nullopt},
      {"identity changed", "Y" + rawFile(5, "x").substr(1), std::nullopt},
      {"empty file", "", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AiKnowledgeBase::declaredPayloadSize(c.file), c.declared) << c.name;
  }
}

TEST(AiKnowledgeBaseDecode, payloadsAndDamagedFiles) {
  const std::string table3 = Pack::sectionTable({{"first", "A"}, {"mcp", "B"}, {"third", "C"}});
  const std::string stream = Pack::compress("hello world");
  std::string corrupted = Pack::packFile(table3);
  corrupted[AiKnowledgeBaseFormat::kHeaderSize + (corrupted.size() - AiKnowledgeBaseFormat::kHeaderSize) / 2] ^= 0x20;
  const std::string whole = Pack::packFile(table3);
  const struct {
    const char* name;
    std::string file;
    std::string prompt;
    std::vector<std::string> order;
    std::map<std::string, std::string> sections;
  } cases[] = {
      {"41 bytes with a valid header: the one body byte is no zlib stream", rawFile(1, "x"), "", {}, {}},
      {"declared 64 MiB is accepted", Pack::fileBytes(stream, 67108864), "hello world", {}, {}},
      {"declared 0 is refused", Pack::fileBytes(stream, 0), "", {}, {}},
      {"declared 64 MiB + 1 is refused", Pack::fileBytes(stream, 67108865), "", {}, {}},
      {"declared smaller than the stream inflates to", Pack::fileBytes(stream, 10), "", {}, {}},
      {"declared exactly the stream's size", Pack::fileBytes(stream, 11), "hello world", {}, {}},
      {"declared larger than the stream", Pack::fileBytes(stream, 1000), "hello world", {}, {}},
      {"plain text is the prompt", Pack::packFile("Build games.\n"), "Build games.\n", {}, {}},
      {"magic in a payload under 8 bytes is plain text",
       Pack::packFile(std::string("ZRK2\1\0\0", 7)),
       std::string("ZRK2\1\0\0", 7),
       {},
       {}},
      {"mcp is left out of the prompt",
       whole,
       "AC",
       {"first", "mcp", "third"},
       {{"first", "A"}, {"mcp", "B"}, {"third", "C"}}},
      {"count 3 with two complete records",
       Pack::packFile(withCount(Pack::sectionTable({{"a", "1"}, {"b", "2"}}), 3)),
       "",
       {},
       {}},
      {"a record cut inside its text", Pack::packFile(table3.substr(0, table3.size() - 1)), "", {}, {}},
      {"a record cut inside its text length",
       Pack::packFile(Pack::sectionTable({{"a", "1"}}).substr(0, 8 + 1 + 1 + 2)),
       "",
       {},
       {}},
      {"count 1, trailing bytes ignored",
       Pack::packFile(withCount(Pack::sectionTable({{"a", "1"}, {"b", "2"}}), 1)),
       "1",
       {"a"},
       {{"a", "1"}}},
      {"count 0", Pack::packFile(Pack::sectionTable({})), "", {}, {}},
      {"a name listed twice gives its last text twice",
       Pack::packFile(Pack::sectionTable({{"a", "1"}, {"b", "2"}, {"a", "3"}})),
       "323",
       {"a", "b", "a"},
       {{"a", "3"}, {"b", "2"}}},
      {"an empty name is a section like any other",
       Pack::packFile(Pack::sectionTable({{"", "E"}, {"MCP", "M"}})),
       "EM",
       {"", "MCP"},
       {{"", "E"}, {"MCP", "M"}}},
      {"wrong identity constant", "z" + whole.substr(1), "", {}, {}},
      {"a corrupted body byte", corrupted, "", {}, {}},
      {"a truncated body", whole.substr(0, whole.size() - 3), "", {}, {}},
      {"a body that was never scrambled", rawFile(table3.size(), Pack::compress(table3)), "", {}, {}},
  };
  for (const auto& c : cases) {
    const Content content = AiKnowledgeBase::decode(c.file);
    EXPECT_EQ(content.prompt, c.prompt) << c.name;
    EXPECT_EQ(content.order, c.order) << c.name;
    EXPECT_EQ(content.sections, c.sections) << c.name;
  }
}

TEST(AiKnowledgeBaseDecode, sectionNamesCompareExactly) {
  const Content content = AiKnowledgeBase::decode(Pack::packFile(Pack::sectionTable({{"mcp", "server"}})));
  EXPECT_EQ(content.sections.count("mcp"), 1u);
  EXPECT_EQ(content.sections.count("MCP"), 0u);
  EXPECT_EQ(content.sections.count(""), 0u);
  EXPECT_EQ(content.prompt, "");
}

TEST(AiKnowledgeBaseScramble, keystreamOfTheFirstBlocksIsFixed) {
  EXPECT_EQ(AiKnowledgeBaseFormat::keystreamWord(0), 0xf1519f7f2f202ac3ULL);
  EXPECT_EQ(AiKnowledgeBaseFormat::keystreamWord(1), 0x149aa712eff3289fULL);
  // Least significant byte first: body byte 8 takes the low byte of block 1.
  std::string zeros(10, '\0');
  AiKnowledgeBaseFormat::scramble(zeros);
  EXPECT_EQ(static_cast<unsigned char>(zeros[0]), 0xc3);
  EXPECT_EQ(static_cast<unsigned char>(zeros[7]), 0xf1);
  EXPECT_EQ(static_cast<unsigned char>(zeros[8]), 0x9f);
  EXPECT_EQ(static_cast<unsigned char>(zeros[9]), 0x28);
}

TEST(AiKnowledgeBaseScramble, packingThenUnpackingGivesThePayloadBack) {
  std::mt19937 random(7);
  for (std::size_t size : {1u, 7u, 8u, 9u, 4097u}) {
    std::string payload(size, '\0');
    for (char& byte : payload) byte = static_cast<char>(random());
    payload[0] = 'p';  // never the section magic
    std::string twice = payload;
    AiKnowledgeBaseFormat::scramble(twice);
    EXPECT_NE(twice, payload) << size;
    AiKnowledgeBaseFormat::scramble(twice);
    EXPECT_EQ(twice, payload) << size;
    EXPECT_EQ(AiKnowledgeBase::decode(Pack::packFile(payload)).prompt, payload) << size;
  }
}

namespace {

// A zlib stream of `size` zero bytes, made a mebibyte at a time.
std::string zeroStream(std::uint64_t size) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, Z_BEST_SPEED), Z_OK);
  const std::string chunk(1 << 20, '\0');
  std::string out;
  char buffer[1 << 16];
  for (std::uint64_t fed = 0; fed < size; fed += chunk.size()) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    zs.avail_in = chunk.size();
    const int flush = fed + chunk.size() >= size ? Z_FINISH : Z_NO_FLUSH;
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buffer);
      zs.avail_out = sizeof buffer;
      deflate(&zs, flush);
      out.append(buffer, sizeof buffer - zs.avail_out);
    } while (zs.avail_out == 0);
  }
  deflateEnd(&zs);
  return out;
}

std::uint64_t statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stoull(line.substr(std::string(field).size()));
  }
  return 0;
}

}  // namespace

TEST(AiKnowledgeBaseDecode, streamInflatingTo1GiBIsRefusedWithinTheDeclaredSize) {
  const std::string file = Pack::fileBytes(zeroStream(1ULL << 30), 67108864);
  ASSERT_LT(file.size(), 8u << 20);
  // Resets the peak resident size, so the peak read afterwards is the decoding's.
  std::ofstream("/proc/self/clear_refs") << "5";
  const std::uint64_t before = statusKiB("VmRSS:");
  const Content content = AiKnowledgeBase::decode(file);
  const std::uint64_t peak = statusKiB("VmHWM:");
  expectEmpty(content);
  EXPECT_LT(peak - before, (64u + 16u) * 1024u) << "peak resident size grew by " << (peak - before) << " KiB";
}
