#pragma once

#include "testing/StubHttpServer.h"

#include <string>
#include <vector>

namespace Zorvane3D::Testing {

// One part of a multipart/form-data body as the service receives it.
struct MultipartPart {
  std::string name;
  std::string filename;
  std::string contentType;
  std::string value;
};

// The parts of a request's multipart body, in order.
std::vector<MultipartPart> multipartPartsOf(const StubRequest& request);
std::vector<std::string> multipartNamesOf(const std::vector<MultipartPart>& parts);

}  // namespace Zorvane3D::Testing
