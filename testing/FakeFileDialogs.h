#pragma once

#include "utils/desktop/IFileDialogBackend.h"

#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// The desktop's file dialogs as a test scripts them: set it with
// `FileDialogUtils::setBackend` and tell it which path the user "chooses".
class FakeDialogs : public IFileDialogBackend {
 public:
  MOCK_METHOD(std::optional<std::string>, openFile,
              (const std::string&, const std::string&, const std::vector<std::string>&, const std::string&),
              (override));
  MOCK_METHOD(std::optional<std::string>, saveFile,
              (const std::string&, const std::string&, const std::vector<std::string>&, const std::string&),
              (override));
};

}  // namespace Zorvane3D::Testing
