// A stand-in for what a window manager does to a client, for end-to-end tests:
//   xwin wait TITLE SECONDS [NOT_ID]
//                             print the id of a viewable window titled TITLE
//                             (other than NOT_ID)
//   xwin close ID             send it WM_DELETE_WINDOW, as a close box click does
//   xwin geometry ID          print x y width height of its client area
//   xwin placed ID SECONDS    the same, once the window manager has done placing
//                             it: managed (WM_STATE normal) and inside its frame
//                             where _NET_FRAME_EXTENTS says
//   xwin popup SECONDS        print the id of a viewable popup (a menu)
//   xwin nopopup SECONDS      wait until no popup is viewable
//   xwin gone ID SECONDS      wait until window ID is no longer viewable

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string TitleOf(Display* display, Window window) {
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return title;
}

bool IsPopup(Display* display, Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable && attributes.override_redirect;
}

Window FindPopup(Display* display) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = count; i > 0 && !found; --i) {
        if (IsPopup(display, children[i - 1]))
            found = children[i - 1];
    }
    if (children)
        XFree(children);
    return found;
}

Window Find(Display* display, Window parent, const std::string& title, Window skip) {
    Window root = 0, up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable && children[i] != skip &&
            TitleOf(display, children[i]) == title)
            found = children[i];
        else
            found = Find(display, children[i], title, skip);
    }
    if (children)
        XFree(children);
    return found;
}

// Blocks until the server reports a window mapped on the root (a top-level,
// or a window manager's frame) or the fallback period passes: looking again
// only then keeps the start-up measurements sharp and this process quiet.
void AwaitMapOrTimeout(Display* display, int milliseconds) {
    if (XPending(display) == 0) {
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, milliseconds);
    }
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

int Wait(Display* display, const std::string& title, double seconds, Window skip) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Window w = Find(display, DefaultRootWindow(display), title, skip)) {
            std::printf("0x%lx\n", w);
            return 0;
        }
        // A client inside a window manager's frame is mapped without a word
        // to the root: look again after a while in any case.
        AwaitMapOrTimeout(display, 20);
    }
    std::fprintf(stderr, "xwin: no window titled '%s'\n", title.c_str());
    return 1;
}

int WaitPopup(Display* display, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Window w = FindPopup(display)) {
            std::printf("0x%lx\n", w);
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "xwin: no popup\n");
    return 1;
}

int WaitNoPopup(Display* display, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!FindPopup(display))
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "xwin: a popup is still up\n");
    return 1;
}

int WaitGone(Display* display, Window window, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) ||
            attributes.map_state != IsViewable)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "xwin: window 0x%lx is still viewable\n", window);
    return 1;
}

int Close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    return 0;
}

int Geometry(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 1;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
    return 0;
}

// The longs of a 32-bit property, or none.
std::vector<long> Longs(Display* display, Window window, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 16, False, type,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        if (format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        XFree(data);
    }
    return values;
}

// The window's top-level ancestor: the manager's frame once it has one.
Window FrameOf(Display* display, Window window) {
    for (;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

// A manager frames a window in steps (reparents it to the frame's corner,
// then moves it in, then maps and marks it managed): the place counts once
// all of them are done.
bool Placed(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const std::vector<long> state = Longs(display, window, "WM_STATE", wmState);
    if (state.empty() || state[0] != NormalState)
        return false;
    const std::vector<long> extents = Longs(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    const Window frame = FrameOf(display, window);
    if (extents.size() != 4 || frame == 0)
        return false;
    Window child = 0;
    int x = 0, y = 0;
    XTranslateCoordinates(display, window, frame, 0, 0, &x, &y, &child);
    return x == extents[0] && y == extents[2]; // left, top
}

int WaitPlaced(Display* display, Window window, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Placed(display, window))
            return Geometry(display, window);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "xwin: window 0x%lx was not placed by the window manager\n", window);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: xwin wait TITLE SECONDS | close ID | geometry ID | popup SECONDS | "
                     "nopopup SECONDS | gone ID SECONDS | placed ID SECONDS\n");
        return 2;
    }
    // Windows come and go while we look: a window destroyed between two
    // requests is simply not the one we want, not a reason to exit.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "xwin: cannot open display\n");
        return 2;
    }
    const std::string command = argv[1];
    int status = 2;
    if (command == "wait" && (argc == 4 || argc == 5))
        status = Wait(display, argv[2], std::atof(argv[3]),
                      argc == 5 ? std::strtoul(argv[4], nullptr, 0) : 0);
    else if (command == "close")
        status = Close(display, std::strtoul(argv[2], nullptr, 0));
    else if (command == "popup")
        status = WaitPopup(display, std::atof(argv[2]));
    else if (command == "nopopup")
        status = WaitNoPopup(display, std::atof(argv[2]));
    else if (command == "gone" && argc == 4)
        status = WaitGone(display, std::strtoul(argv[2], nullptr, 0), std::atof(argv[3]));
    else if (command == "placed" && argc == 4)
        status = WaitPlaced(display, std::strtoul(argv[2], nullptr, 0), std::atof(argv[3]));
    else if (command == "geometry")
        status = Geometry(display, std::strtoul(argv[2], nullptr, 0));
    XCloseDisplay(display);
    return status;
}
