// The client against a server that misbehaves on purpose: each fault must
// end the connection with the close code RFC 6455 gives it and an error.
#include "utils/net/MyWebSocketClient.h"
#include "utils/net/WebSocketRawServer.h"
#include "utils/net/WebSocketTestEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Zorvane3D;
using namespace std::chrono_literals;
using Testing::WebSocketEvents;
using Testing::WebSocketRawServer;

namespace {

// `first` is the whole first byte: 0x80 marks the final fragment, the next three bits are reserved
// and the low four are the opcode. So 0x81 is a complete text frame, 0x01 starts a fragmented text
// and 0x80 ends it.
std::string rawFrame(std::uint8_t first, std::string_view payload) { return WebSocketRawServer::frame(first, payload); }

// Takes any number, so tests can also build codes that are not allowed: 999 becomes 0x03 0xE7.
std::string closePayload(int code, std::string_view reason = {}) {
  return std::string{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}.append(reason);
}

// The message limit lies above the frame limit, so each can be broken on its own: one frame of 101
// bytes, or fragments of 100 and 51 bytes that each respect the frame limit.
MyWebSocketClient::Options smallLimits() {
  MyWebSocketClient::Options options;
  options.maxFrameBytes = 100;
  options.maxMessageBytes = 150;
  return options;
}

// The second field of statm is the resident set in pages, hence the multiplication by the page
// size.
std::size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

// Each case opens normally, then receives bytes that break a rule. The code must show up on both
// sides: in the client's close callback and in the close frame that reaches the server.
TEST(WebSocketClientFaults, badServerFramesFailTheConnectionWithTheirCloseCode) {
  struct Case {
    const char* name;
    std::string bytes;
    int code;
    const char* error;
    MyWebSocketClient::Options options;
  };
  std::string highBitLength = "\x82\x7f";
  // The explicit length of 8 is needed because the literal contains zero bytes, which would
  // otherwise end the string. The leading 0x80 sets the top bit of the 64-bit length, which the
  // protocol forbids.
  highBitLength += std::string("\x80\0\0\0\0\0\0\x01", 8);
  // Some bytes worked out: the masked frame would decode to "hi" ('i' xor 1, 'k' xor 2), so only
  // its masking is wrong. 0xC1 and 0x92 are final text and binary frames with one reserved bit
  // set. The header-only case announces 0x100000000 bytes, 4 GiB, and sends none of them, so the
  // client must refuse it from the length alone.
  const std::vector<Case> cases = {
      {"masked frame", std::string("\x81\x82\x01\x02\x03\x04", 6) + "ik", 1002, "masked", {}},
      {"reserved bit 1", rawFrame(0xC1, "x"), 1002, "reserved", {}},
      {"reserved bit 3", rawFrame(0x92, "x"), 1002, "reserved", {}},
      {"unknown data opcode", rawFrame(0x83, "x"), 1002, "opcode", {}},
      {"unknown control opcode", rawFrame(0x8F, ""), 1002, "opcode", {}},
      {"control frame over 125 bytes", rawFrame(0x89, std::string(126, 'p')), 1002, "125", {}},
      {"fragmented ping", rawFrame(0x09, "p"), 1002, "fragmented", {}},
      {"fragmented close", rawFrame(0x08, closePayload(1000)), 1002, "fragmented", {}},
      {"length with its high bit", highBitLength, 1002, "highest bit", {}},
      {"continuation outside a message", rawFrame(0x80, "x"), 1002, "continuation", {}},
      {"new message inside a fragmented one", rawFrame(0x01, "a") + rawFrame(0x81, "b"), 1002, "inside", {}},
      {"close with a 1-byte payload", rawFrame(0x88, "\x03"), 1002, "1-byte", {}},
      {"close code 1005", rawFrame(0x88, closePayload(1005)), 1002, "1005", {}},
      {"close code 1006", rawFrame(0x88, closePayload(1006)), 1002, "1006", {}},
      {"close code 1015", rawFrame(0x88, closePayload(1015)), 1002, "1015", {}},
      {"close code 1004", rawFrame(0x88, closePayload(1004)), 1002, "1004", {}},
      {"close code 999", rawFrame(0x88, closePayload(999)), 1002, "999", {}},
      {"close code 2999", rawFrame(0x88, closePayload(2999)), 1002, "2999", {}},
      {"close code 5000", rawFrame(0x88, closePayload(5000)), 1002, "5000", {}},
      {"invalid UTF-8 text", rawFrame(0x81, "ok\xc3\x28"), 1007, "UTF-8", {}},
      {"surrogate in text", rawFrame(0x81, "\xed\xa0\x80"), 1007, "UTF-8", {}},
      {"text ending inside a code point", rawFrame(0x81, "\xe2\x82"), 1007, "UTF-8", {}},
      {"bad byte in a later fragment", rawFrame(0x01, "fine") + rawFrame(0x00, "\xff") + rawFrame(0x80, "x"), 1007,
       "UTF-8", {}},
      {"fragments ending inside a code point", rawFrame(0x01, "\xf0\x9f") + rawFrame(0x80, "\x98"), 1007, "UTF-8", {}},
      {"close reason not UTF-8", rawFrame(0x88, closePayload(1000, "\xc0\xaf")), 1007, "UTF-8", {}},
      {"frame over the frame limit", rawFrame(0x82, std::string(101, 'f')), 1009, "frame over", smallLimits()},
      {"frame header alone over the limit", std::string("\x82\x7f\0\0\0\x01\0\0\0\0", 10), 1009, "frame over", {}},
      {"fragments over the message limit",
       rawFrame(0x02, std::string(100, 'm')) + rawFrame(0x80, std::string(51, 'm')), 1009, "message over",
       smallLimits()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<int> sentCode;
    WebSocketRawServer server([&](WebSocketRawServer::Peer& peer) {
      peer.send(c.bytes);
      // Waits for the client's close frame, which fail() tries to write before the error callback
      // runs.
      sentCode = peer.readCloseCode(5s);
    });
    MyWebSocketClient client(c.options);
    WebSocketEvents events;
    events.connect(client, server.url());
    ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.closed.has_value(); }));
    // "open" must come first: the bad bytes may arrive together with the handshake reply, but they
    // count as frames of an open connection.
    EXPECT_EQ(events.order, (std::vector<std::string>{"open", "error", "close"})) << events.error;
    EXPECT_EQ(events.closed->first, c.code);
    EXPECT_NE(events.error.find(c.error), std::string::npos) << events.error;
    // sentCode is set by the server's handler, so it is read only after the server has finished.
    server.finish();
    EXPECT_EQ(sentCode, c.code) << "the close frame the server received";
  }
}

// The counterpart of the fault table: input close to the rules' edges that must pass without an
// error, so a stricter check in the client shows up here.
TEST(WebSocketClientFaults, unusualButValidServerInputIsAccepted) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> messages;
    std::pair<int, std::string> closed;
    MyWebSocketClient::Options options;
  };
  // Ends most of the cases in an orderly way, which lets the test wait for the close callback
  // instead of guessing when the messages are complete.
  const std::string close1000 = rawFrame(0x88, closePayload(1000));
  // The split cases cut a character between its bytes, 0xC3 from 0xA9 for example, which is valid
  // only once the fragments are joined. Three empty fragments still make one empty message. The
  // limit case adds up to exactly 100 + 50 = 150 bytes. In the last case, a message and two stray
  // bytes behind the close frame must be neither delivered nor treated as a protocol error.
  const std::vector<Case> cases = {
      {"code point split between fragments", rawFrame(0x01, "caf\xc3") + rawFrame(0x80, "\xa9") + close1000,
       {"caf\xc3\xa9"}, {1000, ""}, {}},
      {"four-byte code point over three fragments",
       rawFrame(0x01, "\xf0") + rawFrame(0x00, "\x9f\x98") + rawFrame(0x80, "\x80") + close1000, {"\xf0\x9f\x98\x80"},
       {1000, ""}, {}},
      {"ping between fragments", rawFrame(0x01, "he") + rawFrame(0x89, "p") + rawFrame(0x80, "llo") + close1000,
       {"hello"}, {1000, ""}, {}},
      {"empty fragments", rawFrame(0x01, "") + rawFrame(0x00, "") + rawFrame(0x80, "") + close1000, {""}, {1000, ""},
       {}},
      {"message exactly at the limits", rawFrame(0x01, std::string(100, 'a')) + rawFrame(0x80, std::string(50, 'b')) +
                                            close1000,
       {std::string(100, 'a') + std::string(50, 'b')}, {1000, ""}, smallLimits()},
      {"close without a code", rawFrame(0x88, ""), {}, {1005, ""}, {}},
      {"close 1012 with a reason", rawFrame(0x88, closePayload(1012, "restart")), {}, {1012, "restart"}, {}},
      {"close 3000", rawFrame(0x88, closePayload(3000)), {}, {3000, ""}, {}},
      {"close 4999 with a UTF-8 reason", rawFrame(0x88, closePayload(4999, "\xc3\xa9")), {}, {4999, "\xc3\xa9"}, {}},
      {"frames after the close are ignored", close1000 + rawFrame(0x81, "late") + "\xff\xff", {}, {1000, ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<int> answer;
    WebSocketRawServer server([&](WebSocketRawServer::Peer& peer) {
      peer.send(c.bytes);
      answer = peer.readCloseCode(5s);
    });
    MyWebSocketClient client(c.options);
    WebSocketEvents events;
    events.connect(client, server.url());
    ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.closed.has_value(); }));
    EXPECT_EQ(events.error, "");
    std::vector<std::string> texts;
    // Only the text is compared; whether a message came as binary is not part of these cases.
    for (const auto& [message, binary] : events.messages) texts.push_back(message);
    EXPECT_EQ(texts, c.messages);
    EXPECT_EQ(*events.closed, c.closed);
    server.finish();
    // A close frame without a code is answered in kind, so 1005 is expected on both sides for that
    // case.
    EXPECT_EQ(answer, c.closed.first) << "the client answers with the server's code";
  }
}

// The message before the loss must still be delivered, so input already received is not thrown
// away when the stream ends or breaks.
TEST(WebSocketClientFaults, connectionThatEndsWithoutACloseFrameReports1006) {
  struct Case {
    const char* name;
    std::string bytes;
    bool reset;
  };
  // The second case announces 5 payload bytes and sends 2, so the partial frame must be neither
  // delivered nor reported as a protocol error.
  const std::vector<Case> cases = {
      {"orderly end between frames", rawFrame(0x81, "hi"), false},
      {"orderly end inside a frame", rawFrame(0x81, "hi") + std::string("\x81\x05he", 4), false},
      {"reset", rawFrame(0x81, "hi"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WebSocketRawServer server([&](WebSocketRawServer::Peer& peer) {
      peer.send(c.bytes);
      if (c.reset) {
        std::this_thread::sleep_for(100ms);  // the message first, then the reset
        peer.reset();
      }
    });
    MyWebSocketClient client;
    WebSocketEvents events;
    events.connect(client, server.url());
    ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.closed.has_value(); }));
    EXPECT_EQ(events.order, (std::vector<std::string>{"open", "message", "error", "close"}));
    EXPECT_EQ(*events.closed, std::make_pair(1006, std::string()));
  }
}

// Covers a close started by the client: the server keeps the connection but sends no close frame,
// so only the client's own two-second wait can end it.
TEST(WebSocketClientFaults, serverThatNeverAnswersTheClientsCloseReports1006AfterTheWait) {
  WebSocketRawServer server([](WebSocketRawServer::Peer& peer) { peer.hold(); });
  MyWebSocketClient client;
  WebSocketEvents events;
  events.connect(client, server.url());
  ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.opened(); }));
  // Called once the connection is open, since an earlier close() would abort the opening and
  // report code 0 without an error.
  client.close();
  ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.closed.has_value(); }));
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "error", "close"}));
  EXPECT_EQ(events.closed->first, 1006);
}

// The opening has one deadline for all its steps, and the error text must name the step that was
// under way when it passed.
TEST(WebSocketClientFaults, silentServerTimesOutAtTheStepItStopsAt) {
  // A listener that never accepts, its queue filled by one connection: the
  // kernel drops further connection requests, so connecting stays pending.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still 0 here, so the kernel picks a free one; getsockname() below then reads it
  // back into the same address for the filler and the URL.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string fullListener = "ws://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

  struct Case {
    const char* scheme;
    const char* step;
  };
  // An empty scheme selects the full listener, so TCP itself hangs. With "ws" the connection
  // succeeds but no upgrade reply comes, and with "wss" the TLS handshake gets no answer.
  for (const Case& c : {Case{"", "connecting"}, Case{"ws", "handshake reply"}, Case{"wss", "TLS"}}) {
    SCOPED_TRACE(c.step);
    // Also made for the first case, which does not connect to it.
    WebSocketRawServer server({}, WebSocketRawServer::Handshake::Silent);
    MyWebSocketClient::Options options;
    options.openTimeout = 300ms;
    MyWebSocketClient client(options);
    WebSocketEvents events;
    const auto start = std::chrono::steady_clock::now();
    events.connect(client, *c.scheme ? server.url(c.scheme) : fullListener);
    ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.closed.has_value(); }));
    const auto took = std::chrono::steady_clock::now() - start;
    // No "open" may appear, and the code below must be 0, because the connection never reached the
    // open stage.
    EXPECT_EQ(events.order, (std::vector<std::string>{"error", "close"}));
    EXPECT_NE(events.error.find("timed out"), std::string::npos) << events.error;
    EXPECT_NE(events.error.find(c.step), std::string::npos) << events.error;
    EXPECT_EQ(*events.closed, std::make_pair(0, std::string()));
    // The lower bound shows that the client waited the full time instead of failing at once for
    // another reason; the upper one is loose enough for a slow machine.
    EXPECT_GE(took, 300ms);
    EXPECT_LT(took, 5s);
  }
  close(filler);
  close(listener);
}

// Checks both rules for pongs: a newer ping replaces one still unanswered, and nothing follows the
// client's close frame.
TEST(WebSocketClientFaults, onlyTheLatestUnansweredPingIsAnswered) {
  std::vector<std::string> pongs;
  bool allMasked = true;
  WebSocketRawServer server([&](WebSocketRawServer::Peer& peer) {
    const auto readUntil = [&](std::uint8_t opcode) {
      while (const auto frame = peer.readFrame(5s)) {
        // Collected over every frame read, the close frame included, as a client must mask all
        // that it sends.
        allMasked = allMasked && frame->masked;
        if (frame->opcode == 0xA) pongs.push_back(frame->payload);
        if (frame->opcode == opcode) break;
      }
    };
    // All four frames go out in one send so that the client finds them in one read. Its handler
    // then queues "next" before any pong is framed, so "next" leaves first and the pong for "c"
    // follows it.
    peer.send(rawFrame(0x89, "a") + rawFrame(0x89, "b") + rawFrame(0x89, "c") + rawFrame(0x81, "sent"));
    readUntil(0x1);  // the client's "next", sent after it had the pings
    // The ping for "d" is handled just before the close in the same pass. Queuing the close answer
    // discards the waiting pong, so "d" must not appear in the list.
    peer.send(rawFrame(0x89, "d") + rawFrame(0x88, closePayload(1000)));
    readUntil(0x8);
  });
  MyWebSocketClient client;
  WebSocketEvents events;
  // Connects with its own handlers because the message handler has to send. The empty open
  // callback is allowed and simply skipped.
  client.connect(
      server.url(), {},
      [&](const std::string& message, bool) {
        events.messages.emplace_back(message, false);
        client.send("next");
      },
      [&](int code, const std::string& reason) { events.closed = std::make_pair(code, reason); },
      [&](const std::string& error) { events.error = error; });
  ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.closed.has_value(); }));
  server.finish();
  EXPECT_EQ(events.error, "");
  EXPECT_EQ(pongs, (std::vector<std::string>{"c"})) << "three pings read at once, one pong; none after the close";
  EXPECT_TRUE(allMasked);
}

// A peer that floods pings must not make the client queue a pong for each.
TEST(WebSocketClientFaults, pingFloodKeepsTheSendQueueAndMemorySmall) {
  constexpr std::size_t kPings = 1000000;
  // 125 bytes is the largest payload a control frame may have, so each ping takes 127 bytes on the
  // wire.
  const std::string ping = rawFrame(0x89, std::string(125, 'p'));
  WebSocketRawServer server([&](WebSocketRawServer::Peer& peer) {
    std::string burst;
    // A burst is 127,000 bytes, and the thousand bursts of the flood come to about 127 MB. Sending
    // them in bulk keeps the test from being dominated by system calls.
    for (int i = 0; i < 1000; ++i) burst += ping;
    // The server reads nothing while it floods, so the client's pongs back up.
    for (std::size_t sent = 0; sent < kPings; sent += 1000) {
      if (!peer.send(burst)) return;
    }
    peer.send(rawFrame(0x81, "done") + rawFrame(0x88, closePayload(1000)));
    // From here the server reads again, which drains the pongs backed up in the socket and lets
    // the client's close answer through.
    peer.readCloseCode(60s);
  });
  MyWebSocketClient client;
  WebSocketEvents events;
  events.connect(client, server.url());
  const std::size_t before = residentBytes();
  std::size_t mostResident = before;
  std::size_t mostQueued = 0;
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  // Polls by hand instead of through pollUntil, so that the queue and the memory are sampled after
  // every pass.
  while (!events.closed && std::chrono::steady_clock::now() < deadline) {
    client.poll();
    mostQueued = std::max(mostQueued, client.queuedBytes());
    mostResident = std::max(mostResident, residentBytes());
  }
  ASSERT_TRUE(events.closed) << "the flood did not end in time";
  EXPECT_EQ(events.error, "");
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "message", "close"}));
  EXPECT_EQ(events.closed->first, 1000);
  const std::size_t growth = mostResident - before;
  std::cout << "ping flood of " << kPings << " frames: largest send queue " << mostQueued
            << " bytes, resident memory grew by " << growth / 1024 << " KiB\n";
  // A masked pong takes 125 + 6 = 131 bytes, so the bound is 262: one pong partly written in the
  // output buffer and one payload waiting. A pong for each ping would exceed this with the third
  // one queued.
  EXPECT_LE(mostQueued, 2 * (125 + 6)) << "one pong in the socket's way and one waiting";
  // Far below the 127 MB that were sent, so it also catches a client that lets incoming frames
  // pile up instead of taking them off between reads.
  EXPECT_LT(growth, 50u * 1024 * 1024);
}

// The server holds the connection without reading, so what the client sends fills the socket
// buffers first and then its own queue.
TEST(WebSocketClientFaults, sendQueueOverItsLimitCloses1008) {
  WebSocketRawServer server([](WebSocketRawServer::Peer& peer) { peer.hold(); });
  MyWebSocketClient::Options options;
  options.maxQueuedBytes = 1024 * 1024;
  MyWebSocketClient client(options);
  WebSocketEvents events;
  events.connect(client, server.url());
  ASSERT_TRUE(Testing::pollUntil(client, [&] { return events.opened(); }));
  const std::string chunk(64 * 1024, 'q');
  std::size_t mostQueued = 0;
  // The socket's buffers take a few MiB before the queue grows; 256 MiB is
  // far beyond them.
  for (int i = 0; i < 4096 && !events.closed; ++i) {
    // A send that does not fit only records the failure and adds nothing, so the sample after it
    // still respects the limit. The poll that follows reports the failure, which is why the order
    // of these three steps matters.
    client.sendBinary(chunk.data(), chunk.size());
    mostQueued = std::max(mostQueued, client.queuedBytes());
    client.poll();
  }
  ASSERT_TRUE(events.closed);
  EXPECT_EQ(events.order, (std::vector<std::string>{"open", "error", "close"}));
  EXPECT_EQ(events.closed->first, 1008);
  EXPECT_NE(events.error.find("queue"), std::string::npos) << events.error;
  // Headers count as well: 16 chunks of 64 KiB would be exactly 1 MiB of payload, so at most 15
  // whole chunks can wait in the queue.
  EXPECT_LE(mostQueued, options.maxQueuedBytes);
}
