/*
 * Sends requests to the resources endpoint as form or multipart POSTs and turns each HTTP reply
 * into one call of the caller's callback. Loads and listings go through postForm, which asks for
 * retries; writes go through postWithAuth or postWithAuthMultipart, which ask for none, and their
 * replies meet in handleJsonResponse. The token is looked up anew for each request, so a sign-in
 * takes effect on the next one. init must supply the HTTP client first, or an operation reports
 * failure before it returns. Except for the listing, reply handlers hold a bare pointer to the
 * loader, so it must outlive its pending requests.
 */
#include "utils/account/ResourceLoader.h"

#include "utils/account/AccountReply.h"
#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/net/HttpRequestData.h"
#include "utils/net/MultipartField.h"
#include "utils/net/MyHttpClient.h"
#include "utils/net/ServiceReach.h"
#include "utils/net/UrlUtils.h"

#include <OgreLogManager.h>
#include <nlohmann/json.hpp>

namespace Zorvane3D {

namespace {

// Passed by postForm alone. The two writing paths pass 0, so a save or publish whose reply was
// lost is not sent again under this count.
constexpr int kReadRetries = 3;
constexpr const char* kNoHttpClient = "HTTP client not initialized";
constexpr const char* kNoServerResponse = "No response from server";

// Calling an empty std::function throws, so the check lets a caller pass no callback when the
// outcome does not matter to it.
void report(const ResourceLoader::Callback& callback, bool success, const std::string& data,
            const std::string& message) {
  if (callback) callback(success, data, message);
}

const char* yesNo(bool value) { return value ? "true" : "false"; }

// Encodes the value but not the name, so names must be plain literals. The id "a&b=c" becomes
// "id=a%26b%3Dc" and cannot start a second form field.
std::string field(const std::string& name, const std::string& value) { return name + "=" + UrlUtils::urlEncode(value); }

// An optional metadata line (one line of JSON) before the XML document.
// True when what is taken as the document looks like XML.
bool splitResourcePayload(const std::string& payload, std::string& xml, std::string& metadata) {
  // A newline alone does not mark metadata, since XML has line breaks too; the payload must also
  // begin with '{'. A payload of "{}" without a newline is therefore taken as the document and
  // fails the XML test below.
  const std::size_t lineEnd = payload.find('\n');
  if (!payload.empty() && lineEnd != std::string::npos && payload.front() == '{') {
    // Filled in even if the document is then refused, so it counts only when the result is true.
    metadata = payload.substr(0, lineEnd);
    xml = payload.substr(lineEnd + 1);
  } else {
    xml = payload;
  }
  // A metadata line with nothing after it ends here, and front() below needs a non-empty string.
  if (xml.empty()) return false;
  // A look at the text, not a parse: an XML declaration may stand anywhere, otherwise the text
  // must start with '<' and hold a '>'. "<a>" passes and "<abc" fails; a document that passes can
  // still be malformed.
  return xml.find("<?xml") != std::string::npos || (xml.front() == '<' && xml.find('>') != std::string::npos);
}

}  // namespace

ResourceLoader& ResourceLoader::getInstance() {
  // Built on the first call and without an HTTP client, so init is still needed afterwards.
  static ResourceLoader instance(AuthenticationManager::getInstance());
  return instance;
}

// Keeps a reference, so the account service must outlive the loader.
ResourceLoader::ResourceLoader(AuthenticationManager& account) : account(account) {}

// Shares ownership of the client. Passing null puts the loader back into its state before init,
// where operations fail at once.
void ResourceLoader::init(std::shared_ptr<MyHttpClient> client) { httpClient = std::move(client); }

void ResourceLoader::logMessage(const std::string& text) {
  // There is no log manager before Ogre creates one or after it is destroyed; the text is then
  // dropped.
  if (auto* manager = Ogre::LogManager::getSingletonPtr()) {
    manager->logMessage(text, Ogre::LML_NORMAL);
  }
}

std::string ResourceLoader::getAuthToken() const {
  std::string token = account.getSessionToken();
  if (token.empty()) token = account.getSavedToken();
  // A missing token does not stop the request: the senders go on without a token field and leave
  // the refusal to the service.
  if (token.empty()) logMessage("WARNING: No authentication token available");
  return token;
}

// Uses httpClient without checking it, so each caller must have tested it first.
void ResourceLoader::postForm(const std::string& url, const std::string& body,
                              std::function<void(std::shared_ptr<HttpRequestData>)> onReply) {
  std::string withToken = body;
  const std::string token = getAuthToken();
  // With no token the field is left out altogether rather than sent empty.
  if (!token.empty()) withToken += "&" + field("token", token);
  httpClient->httpPost(url.c_str(), withToken, std::move(onReply), kReadRetries, true, AccountReply::kRequestTimeoutMs);
}

void ResourceLoader::loadResource(const std::string& id, Callback callback) {
  if (!httpClient) {
    report(callback, false, "", kNoHttpClient);
    return;
  }
  // The id is used twice, for building the URL and as a form field.
  postForm(ApiConfig::getResourceUrl(id), field("action", "getResource") + "&" + field("id", id),
           [this, id, callback](std::shared_ptr<HttpRequestData> response) {
             // The empty name and the false flag select the by-id wording of failures.
             handlePayloadReply(response, callback, id, "", false);
           });
}

void ResourceLoader::loadResourceByName(const std::string& name, const std::string& resourceType, Callback callback) {
  if (!httpClient) {
    report(callback, false, "", kNoHttpClient);
    return;
  }
  // Goes to the list URL, with the action field telling the service that one resource is wanted by
  // name.
  postForm(ApiConfig::getResourcesListUrl(),
           field("action", "getByName") + "&" + field("name", name) + "&" + field("resource_type", resourceType),
           [this, name, callback](std::shared_ptr<HttpRequestData> response) {
             handlePayloadReply(response, callback, "", name, true);
           });
}

// Shared end of both loads. The flag changes only the failure texts and log lines; what counts as
// a good payload is the same for both, and each path through here reports once.
void ResourceLoader::handlePayloadReply(const std::shared_ptr<HttpRequestData>& response, const Callback& callback,
                                        const std::string& id, const std::string& name, bool byName) {
  if (!response) {
    report(callback, false, "", kNoServerResponse);
    return;
  }
  const std::string body = response->responseText();
  // Both conditions matter: a 204 counts as a success for the HTTP client but brings no document,
  // so it goes on to the failure part and reads "Server returned status 204 (isOk: true)".
  if (response->success && response->statusCode == 200) {
    std::string xml;
    std::string metadata;
    if (splitResourcePayload(body, xml, metadata)) {
      // The metadata line travels in the callback's message argument and is empty when the payload
      // had none.
      report(callback, true, xml, metadata);
    } else if (byName) {
      logMessage("Invalid response for resource: " + name);
      report(callback, false, "", "Invalid resource format");
    } else {
      // The log gets at most 50 characters of the body; substr stops at the end of a shorter one.
      logMessage("Invalid XML received for resource: " + id + " (content length: " + std::to_string(body.size()) +
                 ", first 50 chars: " + body.substr(0, 50) + ")");
      report(callback, false, "", "Invalid XML format");
    }
    return;
  }
  // An empty text means there is no connection failure to describe, and the messages below fall
  // back to the name or the status.
  const std::string unreached = ServiceReach::unreachedBy(response.get());
  if (byName) {
    // The name comes first, then the connection failure if there is one: "Failed to load resource:
    // My Game" for a 404, which leaves the status out.
    const std::string message = "Failed to load resource: " + (unreached.empty() ? name : name + ": " + unreached);
    logMessage(message);
    report(callback, false, "", message);
  } else {
    const std::string message = !unreached.empty() ? unreached
                                                   : "Server returned status " + std::to_string(response->statusCode) +
                                                         " (isOk: " + yesNo(response->success) + ")";
    // Here the prefix goes to the log only and the callback gets the bare message, while a load by
    // name sends the prefixed text to both.
    logMessage("Failed to load resource: " + message);
    report(callback, false, "", message);
  }
}

void ResourceLoader::listResources(Callback callback, const std::string& resourceType) {
  if (!httpClient) {
    report(callback, false, "", kNoHttpClient);
    return;
  }
  postForm(ApiConfig::getResourcesListUrl(), field("action", "list") + "&" + field("resource_type", resourceType),
           [callback](std::shared_ptr<HttpRequestData> response) {
             if (!response) {
               report(callback, false, "", kNoServerResponse);
               return;
             }
             const std::string body = response->responseText();
             if (response->success && response->statusCode == 200) {
               // Looks for a bracket anywhere and parses nothing, so "garbage { here" counts as a
               // success. Callers must parse the data themselves and be ready for that to fail.
               if (body.find_first_of("[{") != std::string::npos) {
                 report(callback, true, body, "");
               } else {
                 logMessage("Invalid JSON received for resource list");
                 report(callback, false, "", "Invalid JSON format");
               }
               return;
             }
             // The body's own "error" text is not read here, unlike in handleJsonResponse: a 401
             // saying "Not logged in" is reported as "Server returned status 401".
             const std::string message = ServiceReach::failureOf(response.get());
             logMessage("Failed to fetch resource list: " + message);
             report(callback, false, "", message);
           });
}

// Needs no client check of its own, because postWithAuthMultipart makes it and reports through the
// same callback.
void ResourceLoader::saveResource(const std::string& id, const std::string& xmlContent, Callback callback,
                                  const std::vector<std::uint8_t>& thumbnail, const std::string& resourceType,
                                  const std::string& resourceName) {
  logMessage("saveResource: id=" + id + ", type=" + resourceType + ", xmlSize=" + std::to_string(xmlContent.size()));
  std::vector<MultipartField> fields = {
      MultipartField::text("action", "saveResource"),
      MultipartField::text("id", id),
      MultipartField::text("xml_content", xmlContent),
      MultipartField::text("resource_type", resourceType),
  };
  // An empty name leaves the part out instead of sending it blank.
  if (!resourceName.empty()) fields.push_back(MultipartField::text("resource_name", resourceName));
  // The bytes go out as given under a fixed file name and type, so the caller must supply JPEG
  // data.
  if (!thumbnail.empty()) fields.push_back(MultipartField::file("thumbnail", "src.jpg", thumbnail, "image/jpeg"));
  postWithAuthMultipart(ApiConfig::getResourcesListUrl(), std::move(fields), std::move(callback));
}

// Unlike saveResource, this sends the name even when it is empty. The JSON reply reaches the
// callback whole as data, so an id given by the service is for the caller to read from it.
void ResourceLoader::createResource(const std::string& name, const std::string& xmlContent, Callback callback,
                                    const std::vector<std::uint8_t>& thumbnail, const std::string& resourceType) {
  logMessage("createResource: name=" + name + ", type=" + resourceType +
             ", xmlSize=" + std::to_string(xmlContent.size()));
  std::vector<MultipartField> fields = {
      MultipartField::text("action", "saveResource"),
      MultipartField::text("resource_name", name),
      MultipartField::text("xml_content", xmlContent),
      MultipartField::text("resource_type", resourceType),
  };
  if (!thumbnail.empty()) fields.push_back(MultipartField::file("thumbnail", "src.jpg", thumbnail, "image/jpeg"));
  postWithAuthMultipart(ApiConfig::getResourcesListUrl(), std::move(fields), std::move(callback));
}

void ResourceLoader::publishResource(const std::string& id, const std::string& xmlContent,
                                     const std::string& assetsXml, const std::string& description,
                                     const std::string& categoryId, bool viewSource, bool isPublic, Callback callback,
                                     const std::vector<std::uint8_t>& thumbnail) {
  logMessage("publishResource: id=" + id + ", xmlSize=" + std::to_string(xmlContent.size()));
  // Empty texts are still sent as empty parts, and the two flags go as "1" or "0". Only the
  // thumbnail and the token can be absent.
  std::vector<MultipartField> fields = {
      MultipartField::text("action", "publishResource"),
      MultipartField::text("id", id),
      MultipartField::text("xml_content", xmlContent),
      MultipartField::text("assets_xml", assetsXml),
      MultipartField::text("description", description),
      MultipartField::text("category_id", categoryId),
      MultipartField::text("view_source", viewSource ? "1" : "0"),
      MultipartField::text("is_public", isPublic ? "1" : "0"),
  };
  if (!thumbnail.empty()) fields.push_back(MultipartField::file("thumbnail", "src.jpg", thumbnail, "image/jpeg"));
  postWithAuthMultipart(ApiConfig::getResourcesListUrl(), std::move(fields), std::move(callback));
}

void ResourceLoader::unpublishResource(const std::string& id, Callback callback) {
  // Checked here because postWithAuth uses the client unchecked.
  if (!httpClient) {
    report(callback, false, "", kNoHttpClient);
    return;
  }
  postWithAuth(ApiConfig::getResourcesListUrl(), field("action", "unpublishResource") + "&" + field("id", id),
               std::move(callback));
}

void ResourceLoader::deleteResource(const std::string& id, Callback callback) {
  if (!httpClient) {
    report(callback, false, "", kNoHttpClient);
    return;
  }
  postWithAuth(ApiConfig::getResourcesListUrl(), field("action", "deleteResource") + "&" + field("id", id),
               std::move(callback));
}

// Precondition: init has supplied a client. Another caller must test for it as unpublishResource
// and deleteResource do.
void ResourceLoader::postWithAuth(const std::string& url, const std::string& body, Callback callback) {
  std::string withToken = body;
  const std::string token = getAuthToken();
  if (!token.empty()) withToken += "&" + field("token", token);
  // Logs whether a token was there, not the token itself; the size counts the body with the token
  // included.
  logMessage("postWithAuth: url=" + url + ", hasToken=" + yesNo(!token.empty()) +
             ", postDataSize=" + std::to_string(withToken.size()));
  httpClient->httpPost(
      url.c_str(), withToken,
      [this, callback](std::shared_ptr<HttpRequestData> response) { handleJsonResponse(response, callback); }, 0, true,
      AccountReply::kRequestTimeoutMs);
}

void ResourceLoader::postWithAuthMultipart(const std::string& url, std::vector<MultipartField> fields,
                                           Callback callback) {
  if (!httpClient) {
    logMessage("ERROR: postWithAuthMultipart - HTTP client not initialized");
    report(callback, false, "", kNoHttpClient);
    return;
  }
  const std::string token = getAuthToken();
  // The fields were taken by value, so this adds to the loader's own list. It comes after the
  // optional parts, which keeps the token last.
  if (!token.empty()) fields.push_back(MultipartField::text("token", token));
  // The count includes the token: a save with name, thumbnail and token logs fields=7.
  logMessage("postWithAuthMultipart: url=" + url + ", hasToken=" + yesNo(!token.empty()) +
             ", fields=" + std::to_string(fields.size()));
  httpClient->httpPostMultipart(
      url.c_str(), fields,
      [this, callback](std::shared_ptr<HttpRequestData> response) { handleJsonResponse(response, callback); }, 0, true);
}

// Tells three outcomes of a 200 reply apart: unusable JSON, a failure stated by the service, and
// success. Other statuses are handled at the end.
void ResourceLoader::handleJsonResponse(const std::shared_ptr<HttpRequestData>& response, const Callback& callback) {
  if (!response) {
    logMessage("ERROR: handleJsonResponse - No response from server");
    report(callback, false, "", kNoServerResponse);
    return;
  }
  const std::string body = response->responseText();
  logMessage("handleJsonResponse: status=" + std::to_string(response->statusCode) +
             ", isOk=" + yesNo(response->success) + ", bodySize=" + std::to_string(body.size()));
  if (response->success && response->statusCode == 200) {
    bool valid = true;
    bool succeeded = false;
    std::string error;
    // parse throws on malformed text, and value() throws when a key is present with another type.
    // {"success":"yes"} and {"success":false,"error":3} thus both end as invalid JSON, not as a
    // service failure.
    try {
      const nlohmann::json reply = nlohmann::json::parse(body);
      // Arrays and bare values are valid JSON but have no keys to look up, so "[true]" is refused
      // here.
      valid = reply.is_object();
      if (valid) {
        // An absent key counts as false, so "{}" is reported as "Unknown error".
        succeeded = reply.value("success", false);
        if (!succeeded) error = reply.value("error", std::string("Unknown error"));
      }
    } catch (const nlohmann::json::exception&) {
      valid = false;
    }
    // Must be tested before succeeded, which is also false when the reply could not be read.
    if (!valid) {
      logMessage("handleJsonResponse: invalid JSON - " + body.substr(0, 200));
      report(callback, false, "", "Invalid JSON response from server");
    } else if (!succeeded) {
      logMessage("handleJsonResponse: server error - " + error);
      report(callback, false, "", error);
    } else {
      logMessage("handleJsonResponse: success");
      report(callback, true, body, "");
    }
    return;
  }
  // The default message; a readable "error" text in the body replaces it below.
  std::string message = ServiceReach::failureOf(response.get());
  // With exceptions turned off, malformed text such as an HTML error page gives a discarded value,
  // which is not an object, and the default message stays.
  const nlohmann::json reply = nlohmann::json::parse(body, nullptr, false);
  if (reply.is_object()) {
    const auto error = reply.find("error");
    // The type is checked first because get would throw on a number, and there is no catch around
    // this part. {"error":5} keeps the status message.
    if (error != reply.end() && error->is_string()) message = error->get<std::string>();
  }
  logMessage("handleJsonResponse: HTTP error - " + message);
  report(callback, false, "", message);
}

}  // namespace Zorvane3D
