// Where a signing secret must never be once an export has ended: the log's
// lines, the ring buffer agents read, and every file under a folder.
#pragma once

#include "editor/shell/ZrvLogRingBuffer.h"
#include "testing/FileText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

inline void expectSecretNowhere(const std::string& secret, const std::vector<std::string>& logLines,
                                const ZrvLogRingBuffer& ringBuffer, const std::filesystem::path& folder) {
  for (const std::string& line : logLines) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  const auto buffered = ringBuffer.snapshot(0, 0, Ogre::LML_TRIVIAL);
  EXPECT_FALSE(buffered.empty());
  for (const auto& line : buffered) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
  std::size_t filesRead = 0;
  namespace fs = std::filesystem;
  for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator(); ++entry) {
    if (entry->is_symlink() || !entry->is_regular_file()) continue;
    ++filesRead;
    EXPECT_EQ(readFileText(entry->path()).find(secret), std::string::npos) << entry->path();
  }
  EXPECT_GT(filesRead, 0u);
}

}  // namespace Zorvane3D::Testing
