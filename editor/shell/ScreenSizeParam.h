// The screen sizes the editor's tests run at, as a test parameter.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace Zorvane3D::Testing {

struct ScreenSize {
  int width;
  int height;
};

// "at1280x720": the parameter's part of the test's name.
inline std::string screenSizeName(const ::testing::TestParamInfo<ScreenSize>& info) {
  return "at" + std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

}  // namespace Zorvane3D::Testing
