#pragma once

// What the three provider dialects share. Internal to utils/ai.

#include "utils/ai/AiProviderAdapter.h"

#include <functional>
#include <string>

namespace Zorvane3D::AiAdapterCommon {

// The text without its trailing slashes.
std::string trimSlash(std::string text);

// The error message of an error body: "error" as a string, else
// "error"."message", else a root "message"; empty when none is found.
std::string extractErrorDetail(const std::string& body);

AiErrorKind classifyStatus(int status);

// The shared frame of every dialect's response reading: the status decides
// the kind; a 200 body is parsed (depth-capped) and, when it is an object,
// handed to `readObject`. An unreadable 200 body is `BadResponse`, keeping
// what was read.
AiAdapterResult parseResponse(int status, const std::string& body,
                              const std::function<void(const nlohmann::json& root, AiAdapterResult& result)>& readObject);

// Appends the "text" strings of the objects of `parts` in order.
void appendTexts(const nlohmann::json& parts, const char* typeRequired, std::string& out);

constexpr double kTemperature = 0.4;

}  // namespace Zorvane3D::AiAdapterCommon
