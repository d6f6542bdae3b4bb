#include "testing/MultipartParts.h"

namespace Zorvane3D::Testing {

std::vector<MultipartPart> multipartPartsOf(const StubRequest& request) {
  std::vector<MultipartPart> parts;
  const std::string type = request.header("Content-Type");
  const std::size_t at = type.find("boundary=");
  if (at == std::string::npos) return parts;
  const std::string delimiter = "--" + type.substr(at + 9);
  const std::string& body = request.body;
  std::size_t start = body.find(delimiter);
  while (start != std::string::npos) {
    start += delimiter.size();
    if (body.compare(start, 2, "--") == 0) break;
    const std::size_t headEnd = body.find("\r\n\r\n", start);
    const std::size_t next = body.find("\r\n" + delimiter, headEnd);
    if (headEnd == std::string::npos || next == std::string::npos) break;
    const std::string head = body.substr(start, headEnd - start);
    MultipartPart part;
    const auto quoted = [&](const std::string& key) {
      const std::size_t from = head.find(key + "=\"");
      if (from == std::string::npos) return std::string();
      const std::size_t valueStart = from + key.size() + 2;
      return head.substr(valueStart, head.find('"', valueStart) - valueStart);
    };
    part.name = quoted("name");
    part.filename = quoted("filename");
    const std::size_t typeAt = head.find("Content-Type: ");
    if (typeAt != std::string::npos) part.contentType = head.substr(typeAt + 14, head.find("\r\n", typeAt) - typeAt - 14);
    part.value = body.substr(headEnd + 4, next - headEnd - 4);
    parts.push_back(part);
    start = body.find(delimiter, next);
  }
  return parts;
}

std::vector<std::string> multipartNamesOf(const std::vector<MultipartPart>& parts) {
  std::vector<std::string> names;
  for (const MultipartPart& part : parts) names.push_back(part.name);
  return names;
}

}  // namespace Zorvane3D::Testing
