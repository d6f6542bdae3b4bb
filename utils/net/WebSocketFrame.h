#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zorvane3D {

// RFC 6455 framing as a client uses it: frames it sends are masked, frames
// it receives are read from a byte buffer one at a time.
class WebSocketFrame {
 public:
  enum Opcode : std::uint8_t {
    Continuation = 0x0,
    Text = 0x1,
    Binary = 0x2,
    Close = 0x8,
    Ping = 0x9,
    Pong = 0xA,
  };

  enum class Parse {
    Complete,    // `frame` holds the frame; `consumed` bytes belong to it
    Incomplete,  // more bytes are needed
    Invalid,     // not a frame this client accepts
  };

  bool fin = true;
  std::uint8_t opcode = Text;
  std::string payload;

  // The whole frame, final, masked with `mask`.
  static std::string encode(std::uint8_t opcode, std::string_view payload, const std::array<std::uint8_t, 4>& mask);

  // Reads the frame at the start of `buffer`. A frame whose payload would
  // pass `maxPayload` bytes is reported through `tooLarge` before its bytes
  // arrive.
  static Parse parse(std::string_view buffer, std::uint64_t maxPayload, WebSocketFrame& frame, std::size_t& consumed,
                     bool& tooLarge);

  static bool isControl(std::uint8_t opcode) { return (opcode & 0x8) != 0; }
};

}  // namespace Zorvane3D
