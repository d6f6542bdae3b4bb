/*
 * Writes masked client frames and reads unmasked server frames. parse works on a buffer that may
 * end anywhere: it checks what the bytes at hand can prove, asks for more where they run out, and
 * copies the payload only once the whole frame is there. It keeps nothing between calls, so after
 * Incomplete the caller passes the same bytes again with more behind them.
 */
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

// Reading holds only a view of the text, so pass a string literal or other text that outlives the
// result.
WebSocketFrame::Reading invalid(std::string_view problem) {
  return {WebSocketFrame::Parse::Invalid, 0, problem};
}

}  // namespace

void WebSocketFrame::append(std::string& into, std::uint8_t opcode, std::string_view payload,
                            const std::array<std::uint8_t, 4>& mask) {
  into.reserve(into.size() + payload.size() + kMaxHeader);
  into += static_cast<char>(0x80 | (opcode & 0x0F));
  const std::uint64_t length = payload.size();
  if (length < 126) {
    into += static_cast<char>(0x80 | length);
  } else if (length <= 0xFFFF) {
    // Lengths go out high byte first: 300 is 0x012C and becomes FE 01 2C, where FE is the mask bit
    // plus 126.
    into += static_cast<char>(0x80 | 126);
    into += static_cast<char>((length >> 8) & 0xFF);
    into += static_cast<char>(length & 0xFF);
  } else {
    into += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) {
      into += static_cast<char>((length >> shift) & 0xFF);
    }
  }
  into.append(reinterpret_cast<const char*>(mask.data()), mask.size());
  // The mask index counts from the first payload byte, not from the start of `into`, which may
  // already hold earlier frames.
  const std::size_t start = into.size();
  into.append(payload);
  for (std::size_t i = 0; i < payload.size(); ++i) {
    into[start + i] = static_cast<char>(static_cast<std::uint8_t>(into[start + i]) ^ mask[i % 4]);
  }
}

WebSocketFrame::Reading WebSocketFrame::parse(std::string_view buffer, std::uint64_t maxPayload,
                                              WebSocketFrame& frame) {
  // A default Reading means Incomplete with nothing consumed.
  if (buffer.size() < 2) return {};
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(buffer[i]); };
  const bool fin = (byte(0) & 0x80) != 0;
  const std::uint8_t opcode = byte(0) & 0x0F;
  // No extension is negotiated, so the reserved bits must be clear.
  if ((byte(0) & 0x70) != 0) return invalid("reserved bits set without an extension");
  if (!knownOpcode(opcode)) return invalid("unknown opcode");
  if ((byte(1) & 0x80) != 0) return invalid("masked frame from the server");
  if (isControl(opcode) && !fin) return invalid("fragmented control frame");
  std::uint64_t length = byte(1) & 0x7F;
  std::size_t at = 2;
  if (length == 126) {
    if (buffer.size() < 4) return {};
    length = (std::uint64_t{byte(2)} << 8) | byte(3);
    at = 4;
  } else if (length == 127) {
    if (buffer.size() < 10) return {};
    if ((byte(2) & 0x80) != 0) return invalid("frame length with its highest bit set");
    length = 0;
    for (std::size_t i = 2; i < 10; ++i) length = (length << 8) | byte(i);
    at = 10;
  }
  // Both limits are tested before the wait for the payload, so a refused frame is never buffered
  // in full.
  if (isControl(opcode)) {
    if (length > kMaxControlPayload) return invalid("control frame longer than 125 bytes");
  } else if (length > maxPayload) {
    return {Parse::TooLarge, 0, "frame over the size limit"};
  }
  // `at` is never past the buffer's end here, so the subtraction cannot wrap, whereas at + length
  // could overflow for a huge length.
  if (buffer.size() - at < length) return {};
  // `frame` is written from here on only, so any other outcome leaves its former content in place.
  frame.fin = fin;
  frame.opcode = opcode;
  frame.payload.assign(buffer.substr(at, static_cast<std::size_t>(length)));
  return {Parse::Complete, at + static_cast<std::size_t>(length), {}};
}

}  // namespace Zorvane3D
