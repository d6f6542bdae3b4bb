#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorvane3D {

class AuthenticationManager;
class MyHttpClient;
struct HttpRequestData;
struct MultipartField;

// The client of the service's resources endpoint: the signed-in user's
// cloud projects, shaders and plugins, each an XML document with a type, a
// name and an id. Every request carries the session token and ends in one
// callback, on the thread that polls the HTTP client.
class ResourceLoader {
 public:
  // (success, data, message): data is empty on failure; message is the
  // failure text, or a loaded resource's metadata line.
  using Callback = std::function<void(bool success, const std::string& data, const std::string& message)>;

  static ResourceLoader& getInstance();

  // The program's instance takes the process's account service; tests make
  // their own with another.
  explicit ResourceLoader(AuthenticationManager& account);
  ResourceLoader(const ResourceLoader&) = delete;
  ResourceLoader& operator=(const ResourceLoader&) = delete;

  void init(std::shared_ptr<MyHttpClient> client);

  // The session token, else the saved one; empty (with a warning line) when
  // there is neither.
  std::string getAuthToken() const;

  void loadResource(const std::string& id, Callback callback);
  void loadResourceByName(const std::string& name, const std::string& resourceType, Callback callback);
  void listResources(Callback callback, const std::string& resourceType);
  void saveResource(const std::string& id, const std::string& xmlContent, Callback callback,
                    const std::vector<std::uint8_t>& thumbnail, const std::string& resourceType,
                    const std::string& resourceName);
  // Creating sends "saveResource" with a name instead of an id.
  void createResource(const std::string& name, const std::string& xmlContent, Callback callback,
                      const std::vector<std::uint8_t>& thumbnail, const std::string& resourceType);
  void publishResource(const std::string& id, const std::string& xmlContent, const std::string& assetsXml,
                       const std::string& description, const std::string& categoryId, bool viewSource, bool isPublic,
                       Callback callback, const std::vector<std::uint8_t>& thumbnail);
  void unpublishResource(const std::string& id, Callback callback);
  void deleteResource(const std::string& id, Callback callback);

  // A form POST with the token appended, answered through handleJsonResponse.
  void postWithAuth(const std::string& url, const std::string& body, Callback callback);
  // A multipart POST with the token as the last part, answered likewise.
  void postWithAuthMultipart(const std::string& url, std::vector<MultipartField> fields, Callback callback);
  // A JSON reply with "success" and "error" turned into one callback.
  void handleJsonResponse(const std::shared_ptr<HttpRequestData>& response, const Callback& callback);

  static void logMessage(const std::string& text);

 private:
  void postForm(const std::string& url, const std::string& body,
                std::function<void(std::shared_ptr<HttpRequestData>)> onReply);
  void handlePayloadReply(const std::shared_ptr<HttpRequestData>& response, const Callback& callback,
                          const std::string& id, const std::string& name, bool byName);

  AuthenticationManager& account;
  std::shared_ptr<MyHttpClient> httpClient;
};

}  // namespace Zorvane3D
