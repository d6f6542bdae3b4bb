// The autosave: the history's current document, compressed, plus a small
// JSON record, kept in the key-value store so the editor can offer recovery
// after a crash.
#include "engine/document/ZrvSourceFiles.h"

#include "utils/core/ZrvLog.h"
#include "utils/storage/DataPersist.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <utility>

namespace Zorvane3D {

namespace {

constexpr const char* kXmlKey = "zrvAutoSave/xml";
constexpr const char* kMetaKey = "zrvAutoSave/meta";
constexpr const char* kDismissedXmlKey = "zrvAutoSave/xml.dismissed";
constexpr const char* kDismissedMetaKey = "zrvAutoSave/meta.dismissed";

// Deflate cannot expand data by more than this factor (RFC 1951 blocks of
// 258-byte matches), so a larger length prefix is corrupt.
constexpr std::uint64_t kMaxInflateRatio = 1032;

std::vector<std::uint8_t> toBytes(const std::string& text) { return {text.begin(), text.end()}; }

void logDamagedRecord(const std::string& problem) {
  ZrvLog::message("ZrvSourceFiles::loadSnapshotFromKeys error: " + problem + "; the document is kept");
}

void logSaveFailure(const char* key, const SaveOutcome& outcome) {
  ZrvLog::message(std::string("ZrvSourceFiles::saveAutoBackup error: cannot keep ") + key + ": " + outcome.failure());
}

SaveOutcome autoSaveIsOff() { return SaveOutcome::failed(kXmlKey, "auto-save is off"); }

}  // namespace

void ZrvSourceFiles::setAutoSaveEnabled(bool enabled) { autoSaveEnabled = enabled; }

void ZrvSourceFiles::setAutoSaveOwner(const AutoSaveOwner& owner) { autoSaveOwner = owner; }

void ZrvSourceFiles::setBeforeNextAutoSave(std::function<void()> action) { beforeNextAutoSave = std::move(action); }

std::int64_t ZrvSourceFiles::nowUnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

SaveOutcome ZrvSourceFiles::saveAutoBackup() {
  if (beforeNextAutoSave) std::exchange(beforeNextAutoSave, nullptr)();
  if (!autoSaveEnabled) return autoSaveIsOff();
  return writeAutoBackup();
}

SaveOutcome ZrvSourceFiles::saveAutoBackupText(const std::string& xmlText) {
  if (beforeNextAutoSave) std::exchange(beforeNextAutoSave, nullptr)();
  if (!autoSaveEnabled) return autoSaveIsOff();
  return writeAutoBackupOf(xmlText);
}

SaveOutcome ZrvSourceFiles::writeAutoBackupNow() {
  // Unsettled edits are part of the work to keep.
  flushHistory();
  if (beforeNextAutoSave) std::exchange(beforeNextAutoSave, nullptr)();
  return writeAutoBackup();
}

SaveOutcome ZrvSourceFiles::writeAutoBackup() {
  if (!history.isSeeded()) return SaveOutcome::failed(kXmlKey, "no document has loaded yet");
  return writeAutoBackupOf(history.currentXml());
}

SaveOutcome ZrvSourceFiles::writeAutoBackupOf(const std::string& xmlText) {
  try {
    const std::string compressed = compressXml(xmlText);
    nlohmann::json meta = nlohmann::json::object();
    meta["projectName"] = autoSaveOwner.projectName;
    if (!autoSaveOwner.resourceId.empty()) meta["resourceId"] = autoSaveOwner.resourceId;
    if (!autoSaveOwner.localFolder.empty()) meta["localFolder"] = autoSaveOwner.localFolder;
    if (!autoSaveOwner.resourceType.empty()) meta["resourceType"] = autoSaveOwner.resourceType;
    meta["timestamp"] = nowUnixSeconds();
    const std::string metaText = meta.dump();
    // The key-value store writes through a temporary file and a rename, so
    // a crash mid-write keeps the previous autosave whole.
    const SaveOutcome document = DataPersist::saveData(kXmlKey, toBytes(compressed));
    ++autoSaveWriteCount;
    if (!document.written) {
      logSaveFailure(kXmlKey, document);
      // The older document stands, and so does the record that tells its
      // time and project.
      return document;
    }
    storedAutoSaveWrite = autoSaveWriteCount;
    const SaveOutcome record = DataPersist::saveText(kMetaKey, metaText);
    if (!record.written) {
      logSaveFailure(kMetaKey, record);
      // An older record would reopen the document as the project it named.
      DataPersist::DeletePersistData(kMetaKey);
    }
    // The work is kept when its document is: the record only describes it.
    return document;
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ZrvSourceFiles::saveAutoBackup error: ") + error.what());
    return SaveOutcome::failed(kXmlKey, error.what());
  } catch (...) {
  }
  return SaveOutcome::failed(kXmlKey, "unknown error");
}

void ZrvSourceFiles::clearAutoBackupCoveredBy(std::uint64_t writes) {
  if (writes != autoSaveWriteCount) return;
  DataPersist::DeletePersistData(kXmlKey);
  DataPersist::DeletePersistData(kMetaKey);
  storedAutoSaveWrite.reset();
}

std::string ZrvSourceFiles::compressXml(const std::string& xmlText) {
  const auto length = static_cast<std::uint64_t>(xmlText.size());
  if (length > UINT32_MAX) throw std::runtime_error("ZrvSourceFiles: zlib compress2 failed");
  std::string result(4, '\0');
  for (int i = 0; i < 4; ++i) result[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  uLongf compressedSize = compressBound(static_cast<uLong>(length));
  result.resize(4 + compressedSize);
  const int status = compress2(reinterpret_cast<Bytef*>(result.data() + 4), &compressedSize,
                               reinterpret_cast<const Bytef*>(xmlText.data()), static_cast<uLong>(length), 1);
  if (status != Z_OK) throw std::runtime_error("ZrvSourceFiles: zlib compress2 failed");
  result.resize(4 + compressedSize);
  return result;
}

std::string ZrvSourceFiles::decompressXml(const std::string& bytes) {
  if (bytes.size() < 4) throw std::runtime_error("ZrvSourceFiles: compressed payload too short");
  std::uint64_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  if (length == 0) return {};
  // Refused before allocating: no stream of this size inflates that far.
  const std::uint64_t payload = bytes.size() - 4;
  if (length > payload * kMaxInflateRatio) throw std::runtime_error("ZrvSourceFiles: zlib uncompress failed");
  std::string text(length, '\0');
  uLongf inflated = static_cast<uLongf>(length);
  const int status = uncompress(reinterpret_cast<Bytef*>(text.data()), &inflated,
                                reinterpret_cast<const Bytef*>(bytes.data() + 4), static_cast<uLong>(payload));
  if (status != Z_OK || inflated != length) throw std::runtime_error("ZrvSourceFiles: zlib uncompress failed");
  return text;
}

std::optional<ZrvSourceFiles::AutoSaveSnapshot> ZrvSourceFiles::loadSnapshotFromKeys(const char* xmlKey,
                                                                                      const char* metaKey) {
  try {
    std::vector<std::uint8_t> data;
    if (!DataPersist::LoadPersistData(xmlKey, data) || data.empty()) return std::nullopt;
    AutoSaveSnapshot snapshot;
    snapshot.xml = decompressXml(std::string(data.begin(), data.end()));
    std::string metaText;
    if (DataPersist::LoadPersistText(metaKey, metaText) && !metaText.empty()) {
      // The record only describes the document: a damaged one must not cost
      // the user the document itself, so a field of the wrong kind is
      // logged and left out.
      const nlohmann::json meta = nlohmann::json::parse(metaText, nullptr, false);
      if (meta.is_object()) {
        const auto readText = [&meta](const char* key, std::string& into) {
          const auto found = meta.find(key);
          if (found == meta.end()) return;
          if (found->is_string()) {
            into = found->get<std::string>();
          } else {
            logDamagedRecord(std::string("\"") + key + "\" is not a string");
          }
        };
        readText("projectName", snapshot.projectName);
        readText("resourceId", snapshot.resourceId);
        readText("localFolder", snapshot.localFolder);
        readText("resourceType", snapshot.resourceType);
        if (auto time = meta.find("timestamp"); time != meta.end()) {
          if (time->is_number_integer() && !(time->is_number_unsigned() && time->get<std::uint64_t>() > INT64_MAX)) {
            snapshot.timestamp = time->get<std::int64_t>();
          } else if (time->is_number_float() && std::abs(time->get<double>()) < 9.2e18) {
            snapshot.timestamp = static_cast<std::int64_t>(time->get<double>());
          } else {
            logDamagedRecord("\"timestamp\" is not a number of seconds");
          }
        }
      }
    }
    return snapshot;
  } catch (const std::exception& error) {
    ZrvLog::message(std::string("ZrvSourceFiles::loadSnapshotFromKeys error: ") + error.what());
  } catch (...) {
  }
  return std::nullopt;
}

std::optional<ZrvSourceFiles::AutoSaveSnapshot> ZrvSourceFiles::loadAutoBackup() const {
  return loadSnapshotFromKeys(kXmlKey, kMetaKey);
}

std::optional<ZrvSourceFiles::AutoSaveSnapshot> ZrvSourceFiles::loadAutoBackupWrittenSince(std::uint64_t write) const {
  if (!storedAutoSaveWrite || *storedAutoSaveWrite < write) return std::nullopt;
  std::optional<AutoSaveSnapshot> snapshot = loadAutoBackup();
  // Whole: it reads, parses and its record tells when it was made.
  if (!snapshot || snapshot->timestamp < 1 || !isXmlSourceStringValid(snapshot->xml)) return std::nullopt;
  return snapshot;
}

std::string ZrvSourceFiles::autoBackupFile() {
  const std::filesystem::path folder = DataPersist::getPersistDirectory();
  return folder.empty() ? std::string() : (folder / kXmlKey).string();
}

std::optional<ZrvSourceFiles::AutoSaveSnapshot> ZrvSourceFiles::loadDismissedAutoBackup() const {
  return loadSnapshotFromKeys(kDismissedXmlKey, kDismissedMetaKey);
}

bool ZrvSourceFiles::autoBackupExists() { return DataPersist::DataExists(kXmlKey); }

bool ZrvSourceFiles::hasDismissedAutoBackup() const { return DataPersist::DataExists(kDismissedXmlKey); }

void ZrvSourceFiles::dismissAutoBackup() {
  // A record without its document describes nothing.
  if (!DataPersist::DataExists(kXmlKey)) {
    DataPersist::DeletePersistData(kMetaKey);
    return;
  }
  // Renamed, not copied, so a full disk still sets the work aside; the
  // autosave stays where it is when it cannot be moved: it may be the
  // user's last copy of the work.
  SaveOutcome moved = DataPersist::moveData(kXmlKey, kDismissedXmlKey);
  if (!moved.written) {
    ZrvLog::message("ZrvSourceFiles::dismissAutoBackup error: " + moved.failure());
    return;
  }
  storedAutoSaveWrite.reset();
  // A record set aside before must not describe this document.
  moved = DataPersist::DataExists(kMetaKey) ? DataPersist::moveData(kMetaKey, kDismissedMetaKey) : SaveOutcome{};
  if (!moved.written) {
    if (!moved.reason.empty()) ZrvLog::message("ZrvSourceFiles::dismissAutoBackup error: " + moved.failure());
    DataPersist::DeletePersistData(kMetaKey);
    DataPersist::DeletePersistData(kDismissedMetaKey);
  }
}

void ZrvSourceFiles::clearAutoBackup() {
  storedAutoSaveWrite.reset();
  DataPersist::DeletePersistData(kXmlKey);
  DataPersist::DeletePersistData(kMetaKey);
  DataPersist::DeletePersistData(kDismissedXmlKey);
  DataPersist::DeletePersistData(kDismissedMetaKey);
}

}  // namespace Zorvane3D
