/*
 * Claims the X CLIPBOARD selection and answers requests for it from a background thread. The
 * constructor uses the connection before the thread starts and the destructor only after joining
 * it, so Xlib is never entered by two threads at once here. Other threads learn the state through
 * the two atomics.
 */
#include "testing/XClipboardOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Zorvane3D::Testing {

XClipboardOwner::XClipboardOwner(std::string clipText) : text(std::move(clipText)), display(XOpenDisplay(nullptr)) {
  // Without a display or a pipe no thread starts, and owns() stays false.
  if (!display || pipe(wake) != 0) return;
  window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
  XSetSelectionOwner(display, clipboard, window, CurrentTime);
  XSync(display, False);
  // The claim can be refused, so the server is asked who owns the selection.
  owning = XGetSelectionOwner(display, clipboard) == window;
  server = std::thread([this] { serve(); });
}

XClipboardOwner::~XClipboardOwner() {
  if (server.joinable()) {
    const char stop = 1;
    // The byte wakes the poll in serve(), which otherwise waits without a timeout.
    while (write(wake[1], &stop, 1) < 0 && errno == EINTR) {
    }
    server.join();
  }
  for (const int end : wake) {
    if (end >= 0) close(end);
  }
  if (!display) return;
  if (window) XDestroyWindow(display, window);
  XCloseDisplay(display);
}

void XClipboardOwner::serve() {
  const Atom targets = XInternAtom(display, "TARGETS", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const Atom textTarget = XInternAtom(display, "TEXT", False);
  for (;;) {
    // Xlib may already hold events read from the socket, which poll would not report, so the queue
    // is emptied first.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == SelectionClear) owning = false;
      if (event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XEvent reply{};
      reply.xselection.type = SelectionNotify;
      reply.xselection.display = display;
      reply.xselection.requestor = request.requestor;
      reply.xselection.selection = request.selection;
      reply.xselection.target = request.target;
      reply.xselection.time = request.time;
      // None tells the requestor it was refused; it stands unless a branch below stores data.
      reply.xselection.property = None;
      // Clients from before ICCCM name no property: the target is used.
      const Atom property = request.property == None ? request.target : request.property;
      if (owning && request.target == targets) {
        // Xlib takes 32-bit format data as an array of longs, which Atom matches.
        const Atom offered[] = {targets, utf8, XA_STRING, textTarget};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 4);
        reply.xselection.property = property;
      } else if (owning && (request.target == utf8 || request.target == XA_STRING || request.target == textTarget)) {
        // Whole, in one property: the test's texts fit a big request.
        XChangeProperty(display, request.requestor, property, request.target == textTarget ? utf8 : request.target, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
        reply.xselection.property = property;
        // Counted before the notice goes out, so a reader that has the text is already included.
        // TARGETS queries do not count.
        ++handedOut;
      }
      XSendEvent(display, request.requestor, False, NoEventMask, &reply);
      XFlush(display);
    }
    pollfd waits[2] = {{ConnectionNumber(display), POLLIN, 0}, {wake[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0 && errno != EINTR) return;
    if (waits[1].revents != 0) return;
  }
}

}  // namespace Zorvane3D::Testing
