// Test tool: asks the X11 windows titled TITLE (and, with PID, owned by that process) to close,
// the way a window manager does when the user clicks the close button (WM_DELETE_WINDOW).
//   orvanta_test_close_window TITLE [PID]      exits 1 when no window matched
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

struct target {
    const char* title;
    long pid;  // 0: any process
    Atom protocols, remove, pid_atom;
};

long window_pid(Display* display, Window window, Atom pid_atom) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1) {
        pid = *reinterpret_cast<long*>(data);
    }
    if (data) XFree(data);
    return pid;
}

int close_matching(Display* display, Window window, const target& t) {
    int closed = 0;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        if (std::strcmp(name, t.title) == 0 &&
            (t.pid == 0 || window_pid(display, window, t.pid_atom) == t.pid)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = t.protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(t.remove);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(display, window, False, NoEventMask, &event);
            ++closed;
        }
        XFree(name);
    }
    Window root_return, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root_return, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            closed += close_matching(display, children[i], t);
        }
        if (children) XFree(children);
    }
    return closed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::cerr << "usage: orvanta_test_close_window TITLE [PID]\n";
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "no display\n";
        return 2;
    }
    // Windows may vanish while the tree is walked; such errors are expected, not fatal.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    target t{argv[1], argc == 3 ? std::atol(argv[2]) : 0,
             XInternAtom(display, "WM_PROTOCOLS", False),
             XInternAtom(display, "WM_DELETE_WINDOW", False),
             XInternAtom(display, "_NET_WM_PID", False)};
    int closed = close_matching(display, DefaultRootWindow(display), t);
    XFlush(display);
    XCloseDisplay(display);
    return closed > 0 ? 0 : 1;
}
