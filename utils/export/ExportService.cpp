/*
 * Checks the input of a cloud export, posts it as one multipart form and turns the reply into a
 * callback with a download URL or a sentence for the user. Bad input is reported from inside the
 * call and sends nothing. Otherwise buildParts assembles the form, with the token read at that
 * moment, and onReply later judges the answer. Nothing is kept between exports: the reply handler
 * carries its own copies of what it needs.
 */
#include "utils/export/ExportService.h"

#include "utils/account/ApiConfig.h"
#include "utils/account/AuthenticationManager.h"
#include "utils/core/ZrvLog.h"
#include "utils/net/MyHttpClient.h"

#include <nlohmann/json.hpp>

namespace Zorvane3D {

namespace {

// The longest failed reply body shown to the user.
constexpr std::size_t kMaxShownBody = 4095;

void logExport(const std::string& text) { ZrvLog::message("ExportService: " + text); }

bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

// A URL a browser or downloader may be given: http or https with a host,
// no control characters or blanks. Anything else (file:, javascript:) is
// refused as no URL at all.
bool isWebUrl(const std::string& url) {
  // unsigned char matters: as negative plain chars, bytes from 0x80 up would count as blanks and
  // be refused.
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) return false;
  }
  for (const char* scheme : {"http://", "https://"}) {
    const std::size_t length = std::char_traits<char>::length(scheme);
    if (startsWithIgnoringCase(url, scheme) && url.size() > length && url[length] != '/') return true;
  }
  return false;
}

// The session token goes before the saved one. With neither the result is empty, and buildParts
// then leaves the token part out.
std::string tokenToSend() {
  AuthenticationManager& account = AuthenticationManager::getInstance();
  std::string token = account.getSessionToken();
  return token.empty() ? account.getSavedToken() : token;
}

std::vector<MultipartField> buildParts(ExportService::Platform platform, const std::string& appName,
                                       const std::string& projectXml, const ExportService::Options& options) {
  std::vector<MultipartField> parts;
  parts.push_back(MultipartField::text("action", "exportGame"));
  parts.push_back(MultipartField::text("platform", ExportService::platformTag(platform)));
  parts.push_back(MultipartField::text("app_name", appName));
  parts.push_back(MultipartField::text("full_screen", options.fullScreen ? "1" : "0"));
  parts.push_back(MultipartField::file("xml", "project.xml",
                                       std::vector<std::uint8_t>(projectXml.begin(), projectXml.end()),
                                       "application/xml"));
  const std::string token = tokenToSend();
  if (!token.empty()) parts.push_back(MultipartField::text("token", token));
  if (!options.iconJpeg.empty()) {
    parts.push_back(MultipartField::file("icon", "icon.jpg", options.iconJpeg, "image/jpeg"));
  }
  // Token and icon, when present, stand before the platform's rows; ExportServiceTest pins this
  // order.
  switch (platform) {
    case ExportService::Platform::android:
      // Any value but 1 falls back to "apk"; the Windows format falls back to "zip" in the same
      // way.
      parts.push_back(MultipartField::text("android_format", options.androidFormat == 1 ? "aab" : "apk"));
      parts.push_back(MultipartField::text("version_code", std::to_string(options.versionCode)));
      parts.push_back(MultipartField::text("version_name", options.versionName));
      break;
    case ExportService::Platform::win:
      if (options.windowsFormat == 1) {
        parts.push_back(MultipartField::text("win_format", "installer"));
        parts.push_back(MultipartField::text("version_name", options.versionName));
        parts.push_back(MultipartField::text("win_desktop_shortcut", options.desktopShortcut ? "1" : "0"));
      } else {
        parts.push_back(MultipartField::text("win_format", "zip"));
      }
      break;
    // Mac and web add no rows, even if the options carry Android or Windows settings.
    default:
      break;
  }
  return parts;
}

void onReply(const std::shared_ptr<HttpRequestData>& reply, const std::string& tag,
             const ExportService::Callback& callback) {
  const auto report = [&callback](bool success, const std::string& text) {
    if (callback) callback(success, text);
  };
  if (!reply || !reply->success) {
    // Without a reply object the user reads "HTTP 0".
    const int status = reply ? reply->statusCode : 0;
    std::string sentence;
    if (status == 401) {
      sentence = "Please log in to export your game.";
    } else if (status == 429) {
      sentence = "Too many exports \xE2\x80\x94 please wait a minute and try again.";
    } else {
      sentence = "Export request failed (HTTP " + std::to_string(status) + ")";
      // A longer body is left out whole, not cut: 4095 bytes are shown, 4096 leave just the
      // status.
      if (reply && !reply->responseBody.empty() && reply->responseBody.size() <= kMaxShownBody) {
        sentence += ": " + reply->responseText();
      }
    }
    // Only the log gets the printable form; the callback receives the sentence unchanged.
    logExport(ZrvLog::printable(sentence));
    report(false, sentence);
    return;
  }
  std::string sentence;
  try {
    // Parsing and typed access throw on a bad body and end in the handlers below. An object
    // without "success" gives false, while for "[true]" the key lookup on an array throws.
    const nlohmann::json body = nlohmann::json::parse(reply->responseText());
    // A missing "success" is a reported failure; a top level that is no
    // object, or a "success" that is no boolean, a reply of the wrong shape.
    const bool success = (!body.is_object() || body.contains("success")) && body.at("success").get<bool>();
    if (success) {
      std::string url = body.value("downloadUrl", std::string());
      // A path from the server's root gets the API base in front before the check, since isWebUrl
      // accepts full URLs only.
      if (!url.empty() && url.front() == '/') url = ApiConfig::getApiBaseUrl() + url;
      if (!isWebUrl(url)) {
        report(false, "Server did not return a download URL");
        return;
      }
      logExport("export ready \xE2\x80\x94 platform=" + tag + ", url=" + url);
      report(true, url);
      return;
    }
    // The default covers a missing "error"; one that is not a string throws and becomes a parse
    // failure.
    sentence = body.value("error", std::string("Server reported failure"));
    logExport("server error: " + ZrvLog::printable(sentence));
    report(false, sentence);
    return;
  } catch (const nlohmann::json::exception& e) {
    sentence = std::string("Failed to parse server response: ") + e.what();
  } catch (...) {
    sentence = "Failed to parse server response (unknown error)";
  }
  logExport(sentence);
  report(false, sentence);
}

}  // namespace

const char* ExportService::platformTag(Platform platform) {
  // No default case, so a compiler that checks switches can point out a platform added without a
  // tag.
  switch (platform) {
    case Platform::win:
      return "win";
    case Platform::mac:
      return "mac";
    case Platform::web:
      return "web";
    case Platform::android:
      return "android";
  }
  return "";
}

const char* ExportService::platformLabel(Platform platform) {
  switch (platform) {
    case Platform::win:
      return "Windows";
    case Platform::mac:
      return "macOS";
    case Platform::web:
      return "Web";
    case Platform::android:
      return "Android";
  }
  return "Unknown";
}

void ExportService::exportGame(std::shared_ptr<MyHttpClient> client, Platform platform, const std::string& appName,
                               const std::string& projectXml, const Options& options, Callback callback) {
  // Captures the callback parameter by reference, so it serves the early returns only and must not
  // be kept for the reply.
  const auto report = [&callback](const char* sentence) {
    if (callback) callback(false, sentence);
  };
  if (!client) return report("HTTP client not initialized");
  // The name is checked before the XML, so with both empty the name's sentence is reported. A
  // single dot passes.
  if (appName.empty() || appName.find("..") != std::string::npos || appName.find_first_of("/\\") != std::string::npos) {
    return report("Invalid app name (cannot contain '/', '\\', or '..')");
  }
  if (projectXml.empty()) return report("Project XML is empty");
  const std::string url = ApiConfig::getResourcesListUrl();
  const std::string tag = platformTag(platform);
  logExport("requesting export \xE2\x80\x94 platform=" + tag + ", appName=" + ZrvLog::printable(appName) +
         ", xmlSize=" + std::to_string(projectXml.size()) + ", url=" + url);
  // The handler may run after this function has returned, so it holds copies of the tag and the
  // callback.
  client->httpPostMultipart(
      url.c_str(), buildParts(platform, appName, projectXml, options),
      [tag, callback](std::shared_ptr<HttpRequestData> reply) { onReply(reply, tag, callback); }, 0, false);
}

}  // namespace Zorvane3D
