#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace Zorvane3D {

// The outcome of one AI chat turn, whichever road it took: created empty by
// the code that receives the reply, filled in place and handed to the
// caller's callback by const reference (payload key beside each field).
struct AiChatResponse {
  std::string reply;           // "reply": the answer shown in the chat
  nlohmann::json changes;      // "changes": the edit operations (an array); null when none came
  std::string conversationId;  // "conversation_id": sent back with the next turn
  std::string messageId;       // "message_id"
  std::string baseVersion;     // "baseVersion": the document version the changes were made against
  std::string summary;         // "summary"
  bool conversationFull = false;  // "conversationFull": the conversation cannot grow further
  bool malformed = false;      // the model's output was not in the expected form ("model_malformed")
  std::string raw;             // "raw": the model's output that came with "model_malformed"
  std::string detail;          // "detail": what went wrong, for people
  nlohmann::json failures;     // "failures": the failed attempts of a failed turn; null otherwise
};

}  // namespace Zorvane3D
