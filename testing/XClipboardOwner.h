#pragma once

#include <atomic>
#include <string>
#include <thread>

struct _XDisplay;

namespace Zorvane3D::Testing {

// Another program's clipboard on the test's X server (DISPLAY), as a text
// editor or a browser holds it: the owner of the CLIPBOARD selection, which
// hands its text (UTF8_STRING, STRING or TEXT) to every program that asks,
// from a connection and a thread of its own, until it is destroyed or
// another program takes the clipboard. Xlib stays out of this header.
class XClipboardOwner {
 public:
  explicit XClipboardOwner(std::string text);
  ~XClipboardOwner();
  XClipboardOwner(const XClipboardOwner&) = delete;
  XClipboardOwner& operator=(const XClipboardOwner&) = delete;

  // Whether it holds the clipboard now.
  bool owns() const { return owning.load(); }
  // How many times a program read the text.
  int textsHandedOut() const { return handedOut.load(); }

 private:
  void serve();

  std::string text;
  _XDisplay* display;
  unsigned long window = 0;
  int wake[2] = {-1, -1};
  std::atomic<bool> owning{false};
  std::atomic<int> handedOut{0};
  std::thread server;
};

}  // namespace Zorvane3D::Testing
