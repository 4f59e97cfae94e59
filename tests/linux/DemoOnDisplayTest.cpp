// `ostrel-check demo` as a user runs it on a screen with a window manager: the host screen owns the
// screen at every panel size, so the component's window lands on it, and says so when the screen is
// smaller than the panel; the key l switches the language; and a host window destroyed by another
// client ends the demo cleanly.

// Before X11, whose macros (None, Bool) would rename what gtest declares.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    Screen() : m_display(XOpenDisplay(nullptr)) {}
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

} // namespace
