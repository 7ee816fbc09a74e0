// Test tool: asks every top-level X11 window titled like the argument to close, the way a window
// manager does when the user clicks the close button (WM_DELETE_WINDOW). Exits 1 if none found.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <iostream>

namespace {

int close_matching(Display* display, Window window, const char* title, Atom protocols,
                   Atom remove) {
    int closed = 0;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        if (std::strcmp(name, title) == 0) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(remove);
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
            closed += close_matching(display, children[i], title, protocols, remove);
        }
        if (children) XFree(children);
    }
    return closed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: orvanta_test_close_window TITLE\n";
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "no display\n";
        return 2;
    }
    // Windows may vanish while the tree is walked; such errors are expected, not fatal.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    Atom remove = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int closed = close_matching(display, DefaultRootWindow(display), argv[1], protocols, remove);
    XFlush(display);
    XCloseDisplay(display);
    return closed > 0 ? 0 : 1;
}
