/*
 * Turns the XML of a release feed into a list of versions and picks the highest. parse finds the
 * prefix bound to Sparkle's namespace on the rss element, then looks up qualified names with it,
 * since pugixml compares names as plain text. An empty list means a feed without versions, while
 * nullopt means the text was no feed.
 */
#include "utils/desktop/AppcastFeed.h"

#include "utils/desktop/VersionCompare.h"

#include <pugixml.hpp>

namespace Zorvane3D {

namespace {

constexpr const char* sparkleNamespace = "http://www.andymatuschak.org/xml-namespaces/sparkle";

// The prefix the feed binds to Sparkle's namespace; "sparkle" by custom.
std::string sparklePrefix(const pugi::xml_node& rss) {
  for (const pugi::xml_attribute& attribute : rss.attributes()) {
    const std::string name = attribute.name();
    if (name.rfind("xmlns:", 0) == 0 && std::string(attribute.value()) == sparkleNamespace) {
      // Cuts off the 6 characters of "xmlns:", so "xmlns:sp" gives "sp".
      return name.substr(6);
    }
  }
  return "sparkle";
}

// The value as an attribute of the enclosure, else as a child element.
std::string sparkleValue(const pugi::xml_node& item, const std::string& qualifiedName) {
  // An item without an enclosure yields pugixml's null node, whose attribute is null too, so the
  // lookup falls through to the child element.
  const pugi::xml_attribute attribute = item.child("enclosure").attribute(qualifiedName.c_str());
  if (attribute && attribute.value()[0] != '\0') {
    return attribute.value();
  }
  return item.child(qualifiedName.c_str()).text().as_string();
}

}  // namespace

std::optional<std::vector<AppcastItem>> AppcastFeed::parse(const std::string& xml) {
  pugi::xml_document document;
  if (!document.load_buffer(xml.data(), xml.size())) {
    return std::nullopt;
  }
  const pugi::xml_node rss = document.child("rss");
  const pugi::xml_node channel = rss.child("channel");
  if (!channel) {
    return std::nullopt;
  }
  const std::string prefix = sparklePrefix(rss);
  std::vector<AppcastItem> items;
  for (const pugi::xml_node& item : channel.children("item")) {
    AppcastItem entry;
    entry.version = sparkleValue(item, prefix + ":version");
    // An item without a version could not be compared in newest, so it is left out.
    if (entry.version.empty()) {
      continue;
    }
    entry.displayVersion = sparkleValue(item, prefix + ":shortVersionString");
    if (entry.displayVersion.empty()) {
      entry.displayVersion = entry.version;
    }
    entry.title = item.child("title").text().as_string();
    items.push_back(std::move(entry));
  }
  return items;
}

std::optional<AppcastItem> AppcastFeed::newest(const std::vector<AppcastItem>& items) {
  std::optional<AppcastItem> best;
  for (const AppcastItem& item : items) {
    // Strictly greater, so of equal versions the first in the list stays.
    if (!best || VersionCompare::compare(item.version, best->version) > 0) {
      best = item;
    }
  }
  return best;
}

}  // namespace Zorvane3D
