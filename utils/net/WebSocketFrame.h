#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Zorvane3D {

// RFC 6455 framing as a client uses it: frames it sends are masked, frames
// it receives come unmasked from the server and are read from a byte buffer
// one at a time.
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
    Complete,    // the frame is read; `consumed` bytes belong to it
    Incomplete,  // more bytes are needed
    Invalid,     // a frame the client must refuse (close 1002); `problem` says why
    TooLarge,    // a data frame over the payload limit (close 1009)
  };

  struct Reading {
    Parse outcome = Parse::Incomplete;
    std::size_t consumed = 0;
    std::string_view problem;
  };

  // Control frames carry at most this many payload bytes.
  static constexpr std::size_t kMaxControlPayload = 125;
  // The longest header: two bytes, eight of length, four of mask.
  static constexpr std::size_t kMaxHeader = 14;

  bool fin = true;
  std::uint8_t opcode = Text;
  std::string payload;

  // Appends the whole frame, final, masked with `mask`.
  static void append(std::string& into, std::uint8_t opcode, std::string_view payload,
                     const std::array<std::uint8_t, 4>& mask);

  // Reads the frame at the start of `buffer` into `frame`, reusing its
  // payload's storage. A data frame whose payload would pass `maxPayload`
  // bytes is TooLarge as soon as its header is in, before its bytes arrive;
  // control frames are held to 125 bytes instead.
  static Reading parse(std::string_view buffer, std::uint64_t maxPayload, WebSocketFrame& frame);

  static bool isControl(std::uint8_t opcode) { return (opcode & 0x8) != 0; }
};

}  // namespace Zorvane3D
