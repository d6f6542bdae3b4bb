#include "utils/net/WebSocketFrame.h"

namespace Zorvane3D {

namespace {

bool knownOpcode(std::uint8_t opcode) {
  switch (opcode) {
    case WebSocketFrame::Continuation:
    case WebSocketFrame::Text:
    case WebSocketFrame::Binary:
    case WebSocketFrame::Close:
    case WebSocketFrame::Ping:
    case WebSocketFrame::Pong:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string WebSocketFrame::encode(std::uint8_t opcode, std::string_view payload,
                                   const std::array<std::uint8_t, 4>& mask) {
  std::string frame;
  frame.reserve(payload.size() + 14);
  frame += static_cast<char>(0x80 | (opcode & 0x0F));
  const std::uint64_t length = payload.size();
  if (length < 126) {
    frame += static_cast<char>(0x80 | length);
  } else if (length <= 0xFFFF) {
    frame += static_cast<char>(0x80 | 126);
    frame += static_cast<char>((length >> 8) & 0xFF);
    frame += static_cast<char>(length & 0xFF);
  } else {
    frame += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) {
      frame += static_cast<char>((length >> shift) & 0xFF);
    }
  }
  frame.append(reinterpret_cast<const char*>(mask.data()), mask.size());
  const std::size_t start = frame.size();
  frame.append(payload);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    frame[start + i] = static_cast<char>(static_cast<std::uint8_t>(frame[start + i]) ^ mask[i % 4]);
  }
  return frame;
}

WebSocketFrame::Parse WebSocketFrame::parse(std::string_view buffer, std::uint64_t maxPayload, WebSocketFrame& frame,
                                            std::size_t& consumed, bool& tooLarge) {
  tooLarge = false;
  if (buffer.size() < 2) return Parse::Incomplete;
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer[i]); };
  const bool fin = (byte(0) & 0x80) != 0;
  const std::uint8_t opcode = byte(0) & 0x0F;
  // No extension is negotiated, so the reserved bits must be clear.
  if ((byte(0) & 0x70) != 0 || !knownOpcode(opcode)) return Parse::Invalid;
  const bool masked = (byte(1) & 0x80) != 0;
  std::uint64_t length = byte(1) & 0x7F;
  std::size_t at = 2;
  if (length == 126) {
    if (buffer.size() < 4) return Parse::Incomplete;
    length = (std::uint64_t{byte(2)} << 8) | byte(3);
    at = 4;
  } else if (length == 127) {
    if (buffer.size() < 10) return Parse::Incomplete;
    length = 0;
    for (std::size_t i = 2; i < 10; ++i) length = (length << 8) | byte(i);
    at = 10;
  }
  if (isControl(opcode) && (length > 125 || !fin)) return Parse::Invalid;
  if (length > maxPayload) {
    tooLarge = true;
    return Parse::Incomplete;
  }
  std::array<std::uint8_t, 4> mask{};
  if (masked) {
    if (buffer.size() < at + 4) return Parse::Incomplete;
    for (std::size_t i = 0; i < 4; ++i) mask[i] = byte(at + i);
    at += 4;
  }
  if (buffer.size() - at < length) return Parse::Incomplete;
  frame.fin = fin;
  frame.opcode = opcode;
  frame.payload.assign(buffer.substr(at, static_cast<std::size_t>(length)));
  if (masked) {
    for (std::size_t i = 0; i < frame.payload.size(); ++i) {
      frame.payload[i] = static_cast<char>(static_cast<std::uint8_t>(frame.payload[i]) ^ mask[i % 4]);
    }
  }
  consumed = at + static_cast<std::size_t>(length);
  return Parse::Complete;
}

}  // namespace Zorvane3D
