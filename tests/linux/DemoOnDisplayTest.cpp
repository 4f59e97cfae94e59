// `ostrel-check demo` as a user runs it on a screen with a window manager: the host screen owns the
// screen at every panel size, so the component's window lands on it, and says so when the screen is
// smaller than the panel; the key l switches the language; and a host window destroyed by another
// client ends the demo cleanly. The popup's own pixels are on the screen at every stop, above a
// host that fills the screen and is raised again, and the host keeps the focus.

// Before X11, whose macros (None, Bool) would rename what gtest declares.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr const char* kHostTitle = "Packaging line (ostrel-check demo)";

struct Rect {
    int x{0}, y{0}, width{0}, height{0};
    bool operator==(const Rect&) const = default;
    bool contains(const Rect& inner) const {
        return inner.x >= x && inner.y >= y && inner.x + inner.width <= x + width &&
               inner.y + inner.height <= y + height;
    }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}

// The demo as a child process, its standard error in a file.
class DemoProcess {
  public:
    explicit DemoProcess(const std::vector<std::string>& arguments) {
        m_errFile =
            std::filesystem::temp_directory_path() /
            ("demo-on-display-" + std::to_string(::getpid()) + "-" + std::to_string(++s_runs) + ".err");
        std::vector<std::string> argv{OSTREL_CHECK_PROGRAM, "demo"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            int err = ::open(m_errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int nothing = ::open("/dev/null", O_WRONLY);
            ::dup2(err, STDERR_FILENO);
            ::dup2(nothing, STDOUT_FILENO);
            std::vector<char*> raw;
            for (std::string& a : argv)
                raw.push_back(a.data());
            raw.push_back(nullptr);
            ::execv(raw[0], raw.data());
            ::_exit(127);
        }
    }
    ~DemoProcess() {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::filesystem::remove(m_errFile);
    }

    // The exit status once the process ended within `patience`.
    std::optional<int> waitForExit(std::chrono::milliseconds patience) {
        auto until = std::chrono::steady_clock::now() + patience;
        while (!m_status && std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid)
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            else
                std::this_thread::sleep_for(20ms);
        }
        return m_status;
    }
    std::string errors() const {
        std::ifstream in(m_errFile);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    static inline int s_runs = 0;
    pid_t m_pid{-1};
    std::optional<int> m_status;
    std::filesystem::path m_errFile;
};

// The test's own connection: what the window manager lists, and where those windows stand.
class Screen {
  public:
    Screen() : m_display(XOpenDisplay(nullptr)) {
        // A window listed a moment ago may be gone when it is looked at: that look fails, no more.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen() {
        if (m_display) XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }

    std::vector<Window> clients() {
        Atom list = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<Window> windows;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), list, 0, 1024, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data) {
            auto* ids = reinterpret_cast<unsigned long*>(data);
            windows.assign(ids, ids + count);
            XFree(data);
        }
        return windows;
    }
    std::string title(Window window) {
        char* name = nullptr;
        std::string title;
        if (XFetchName(m_display, window, &name) && name) title = name;
        if (name) XFree(name);
        return title;
    }
    // Position on the root window and size, for a window that is shown.
    std::optional<Rect> shown(Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
            return std::nullopt;
        Window child = None;
        int x = 0, y = 0;
        XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
        return Rect{x, y, attributes.width, attributes.height};
    }
    // The demo's host window and the component's window among the clients, once shown.
    std::pair<std::optional<Rect>, std::optional<Rect>> hostAndPopup(Window* host = nullptr) {
        std::optional<Rect> hostRect, popupRect;
        for (Window window : clients()) {
            std::optional<Rect> rect = shown(window);
            if (!rect) continue;
            if (title(window) == kHostTitle) {
                hostRect = rect;
                if (host) *host = window;
            } else {
                popupRect = rect;
            }
        }
        return {hostRect, popupRect};
    }

    // The window that has the focus, and the one the window manager calls active.
    Window focus() {
        Window focused = None;
        int revert = 0;
        XGetInputFocus(m_display, &focused, &revert);
        return focused;
    }
    Window active() {
        Atom name = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window window = None;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), name, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            if (count == 1) window = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        return window;
    }
    // What the screen shows in `area`, 0xRRGGBB per pixel, row by row.
    std::vector<uint32_t> pixels(const Rect& area) {
        std::vector<uint32_t> shown;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), area.x, area.y,
                                  static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                                  AllPlanes, ZPixmap);
        if (!image) return shown;
        for (int y = 0; y < area.height; ++y)
            for (int x = 0; x < area.width; ++x)
                shown.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        XDestroyImage(image);
        return shown;
    }
    // The host raised as a user or the host itself would raise it, through the window manager.
    void raise(Window window) {
        XRaiseWindow(m_display, window);
        XFlush(m_display);
    }

    // A key press as the window would get it from the keyboard.
    void pressKey(Window window, KeySym key) {
        XKeyEvent press{};
        press.type = KeyPress;
        press.display = m_display;
        press.window = window;
        press.root = DefaultRootWindow(m_display);
        press.keycode = XKeysymToKeycode(m_display, key);
        press.same_screen = True;
        XSendEvent(m_display, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&press));
        XFlush(m_display);
    }

  private:
    Display* m_display{nullptr};
};

// Errors of an X server that no longer lets the window be named; none may reach standard error.
int xErrorLines(const std::string& errors) {
    int lines = 0;
    for (size_t at = errors.find("X error"); at != std::string::npos; at = errors.find("X error", at + 1))
        ++lines;
    return lines;
}

// What `ostrel-check snapshot` draws of the window at a resolution: its size and the pixels of
// the top band (frame, heading and column headings, which no lamp changes), 0xRRGGBB row by row.
struct Drawn {
    int width{0}, height{0};
    std::vector<uint32_t> band;
};

Drawn snapshotOf(int resolution, int bandHeight(int height)) {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("demo-on-display-" + std::to_string(::getpid()) + "-snapshot.png");
    std::string command = std::string(OSTREL_CHECK_PROGRAM) + " snapshot --resolution " +
                          std::to_string(resolution) + " --out " + file.string() + " >/dev/null";
    Drawn drawn;
    if (std::system(command.c_str()) != 0) return drawn;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> png(
        cairo_image_surface_create_from_png(file.c_str()), cairo_surface_destroy);
    std::filesystem::remove(file);
    if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS) return drawn;
    drawn.width = cairo_image_surface_get_width(png.get());
    drawn.height = cairo_image_surface_get_height(png.get());
    const int stride = cairo_image_surface_get_stride(png.get());
    const unsigned char* data = cairo_image_surface_get_data(png.get());
    for (int y = 0; y < bandHeight(drawn.height); ++y)
        for (int x = 0; x < drawn.width; ++x)
            drawn.band.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFFu);
    return drawn;
}

class DemoOnDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY") || !screen.display())
            GTEST_SKIP() << "needs an X server with a window manager (scripts/with-x11.sh)";
    }
    Screen screen;
};

TEST_F(DemoOnDisplay, ThePopupLiesOnTheHostAtEveryPanelSize) {
    struct Panel {
        int width, height;
    };
    for (Panel panel : {Panel{800, 600}, Panel{1024, 768}, Panel{1280, 1024}}) {
        SCOPED_TRACE("resolution " + std::to_string(panel.width));
        DemoProcess demo({"--resolution", std::to_string(panel.width), "--seconds", "4"});
        int seen = 0;
        auto until = std::chrono::steady_clock::now() + 3500ms;
        while (std::chrono::steady_clock::now() < until) {
            auto [host, popup] = screen.hostAndPopup();
            if (host && popup) {
                ++seen;
                EXPECT_EQ(*host, (Rect{0, 0, panel.width, panel.height}));
                EXPECT_TRUE(host->contains(*popup)) << "popup " << *popup << " on host " << *host;
            }
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_GT(seen, 5) << "the host and the popup were seldom both on the screen";
        EXPECT_EQ(demo.waitForExit(10s), 0) << demo.errors();
        EXPECT_EQ(demo.errors().find("smaller than"), std::string::npos) << demo.errors();
    }
}

// Two presses of l (de, en, ar) mirror the host screen at once: the first stop's station is now on
// the other side, and the popup with it, still on the host.
TEST_F(DemoOnDisplay, TheKeyLSwitchesTheLanguageAndThePopupFollowsTheMirroredStation) {
    DemoProcess demo({"--resolution", "1280", "--seconds", "5"});
    Window host = None;
    auto until = std::chrono::steady_clock::now() + 4s;
    while (std::chrono::steady_clock::now() < until && !(screen.hostAndPopup(&host).second && host != None))
        std::this_thread::sleep_for(50ms);
    ASSERT_NE(host, static_cast<Window>(None)) << demo.errors();
    std::this_thread::sleep_for(500ms); // placed beside its station by then
    const std::optional<Rect> before = screen.hostAndPopup().second;
    ASSERT_TRUE(before) << demo.errors();

    screen.pressKey(host, XK_l);
    screen.pressKey(host, XK_l);
    std::optional<Rect> hostRect, after;
    until = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < until && !(after && after->x != before->x)) {
        std::this_thread::sleep_for(50ms);
        std::tie(hostRect, after) = screen.hostAndPopup();
    }
    ASSERT_TRUE(after && hostRect) << demo.errors();
    EXPECT_NE(after->x, before->x) << "the popup stayed at " << *before;
    EXPECT_TRUE(hostRect->contains(*after)) << "popup " << *after << " on host " << *hostRect;
    EXPECT_EQ(demo.waitForExit(10s), 0) << demo.errors();
}

// demo_on_small_x11 runs this on a screen smaller than the largest panel.
TEST_F(DemoOnDisplay, OnASmallerScreenThanThePanelItSaysSo) {
    const int screenNumber = DefaultScreen(screen.display());
    if (DisplayWidth(screen.display(), screenNumber) >= 1280 &&
        DisplayHeight(screen.display(), screenNumber) >= 1024)
        GTEST_SKIP() << "needs a screen smaller than 1280x1024";
    DemoProcess demo({"--resolution", "1280", "--seconds", "1"});
    EXPECT_EQ(demo.waitForExit(10s), 0) << demo.errors();
    const std::string errors = demo.errors();
    EXPECT_NE(errors.find("smaller than the 1280x1024 panel"), std::string::npos) << errors;
    EXPECT_NE(errors.find("--resolution"), std::string::npos) << "what to do about it: " << errors;
}

TEST_F(DemoOnDisplay, AHostWindowDestroyedByAnotherClientEndsTheDemoCleanly) {
    DemoProcess demo({"--seconds", "60"});
    Window host = None;
    auto until = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < until && !(screen.hostAndPopup(&host).second && host != None))
        std::this_thread::sleep_for(100ms);
    ASSERT_NE(host, static_cast<Window>(None)) << demo.errors();

    // In the middle of a stop, while the host paints its clock.
    std::this_thread::sleep_for(1s);
    XDestroyWindow(screen.display(), host);
    XSync(screen.display(), False);
    EXPECT_EQ(demo.waitForExit(3s), 0) << demo.errors();
    EXPECT_EQ(xErrorLines(demo.errors()), 0) << demo.errors();
}

// One round of four stops at each panel size: at each stop (the window in each of its four
// places) the popup's own pixels are on the screen, also after the host is raised again, and the
// focus stays with the host. A full-screen host hid the popup at 1280.
TEST_F(DemoOnDisplay, AtEveryStopThePopupIsSeenAboveTheHostWhichKeepsTheFocus) {
    auto bandHeight = [](int height) { return height / 8; };
    for (int resolution : {800, 1024, 1280}) {
        SCOPED_TRACE("resolution " + std::to_string(resolution));
        const Drawn drawn = snapshotOf(resolution, bandHeight);
        ASSERT_FALSE(drawn.band.empty()) << "ostrel-check snapshot failed";
        DemoProcess demo({"--resolution", std::to_string(resolution), "--seconds", "28"});
        // By the popup's place (left or right, top or bottom half of the host): samples that
        // showed its pixels, and those that did not.
        std::map<std::pair<bool, bool>, std::pair<int, int>> places;
        int focusLost = 0;
        int samples = 0;
        auto until = std::chrono::steady_clock::now() + 27s;
        while (std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(250ms);
            Window host = None;
            auto [hostRect, popup] = screen.hostAndPopup(&host);
            if (!hostRect || !popup) continue;
            if (++samples % 8 == 0) {
                screen.raise(host); // as the host would when the operator touches it
                std::this_thread::sleep_for(250ms);
                std::tie(hostRect, popup) = screen.hostAndPopup();
                if (!hostRect || !popup) continue;
            }
            ASSERT_EQ(popup->width, drawn.width);
            ASSERT_EQ(popup->height, drawn.height);
            bool seen =
                screen.pixels({popup->x, popup->y, popup->width, bandHeight(popup->height)}) == drawn.band;
            auto& counts = places[{popup->x + popup->width / 2 < hostRect->width / 2,
                                   popup->y + popup->height / 2 < hostRect->height / 2}];
            (seen ? counts.first : counts.second)++;
            if (screen.active() != host || screen.focus() != host) ++focusLost;
        }
        EXPECT_EQ(places.size(), 4u) << "the popup was not seen in all four places";
        for (const auto& [place, counts] : places) {
            SCOPED_TRACE(std::string(place.first ? "left" : "right") + (place.second ? " top" : " bottom"));
            EXPECT_GE(counts.first, 3) << "samples with the popup's pixels on the screen";
            // One sample may catch the popup while it moves to its next place.
            EXPECT_LE(counts.second, 1) << "samples with the popup hidden";
        }
        EXPECT_EQ(focusLost, 0);
        EXPECT_EQ(demo.waitForExit(10s), 0) << demo.errors();
    }
}

// Without lamp pictures each stop's first refresh waits in a message box for the operator; the
// host's clock goes on meanwhile, drawn by the host as before.
TEST_F(DemoOnDisplay, WhileAPictureMessageWaitsTheHostScreenGoesOn) {
    const std::filesystem::path assets =
        std::filesystem::temp_directory_path() / ("demo-on-display-assets-" + std::to_string(::getpid()));
    std::filesystem::remove_all(assets);
    // The build's pointer to the assets folder that the program uses.
    std::string shipped;
    std::getline(std::ifstream(std::string(OSTREL_CHECK_PROGRAM) + ".assets"), shipped);
    std::filesystem::copy(shipped, assets, std::filesystem::copy_options::recursive);
    for (const char* lamp : {"OstrelHeader_Check_0_1280.gif", "OstrelHeader_Check_1_1280.gif"})
        std::filesystem::remove(assets / "Standard" / "OstrelHeader" / lamp);
    DemoProcess demo({"--assets", assets.string(), "--seconds", "20"});

    auto box = [&]() -> std::optional<Rect> {
        for (Window window : screen.clients()) {
            std::string title = screen.title(window);
            if (title != kHostTitle && title != "CheckForm") return screen.shown(window);
        }
        return std::nullopt;
    };
    auto until = std::chrono::steady_clock::now() + 8s;
    while (std::chrono::steady_clock::now() < until && !box())
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(box()) << "no message box came up: " << demo.errors();
    // The host's clock, top right.
    const int width = DisplayWidth(screen.display(), DefaultScreen(screen.display()));
    const Rect clock{width - 150, 5, 140, 45};
    std::vector<uint32_t> before = screen.pixels(clock);
    std::this_thread::sleep_for(2500ms);
    ASSERT_TRUE(box()) << "the message box went away by itself";
    EXPECT_NE(screen.pixels(clock), before) << "the host's clock stood still while the message box waited";
    std::filesystem::remove_all(assets);
}

} // namespace
