#include "backends/x11/LinuxBackend.h"

#include "backends/x11/BufferCopy.h"
#include "backends/x11/LinuxWindow.h"
#include "backends/x11/MessageBoxWindow.h"
#include "backends/x11/X11Atoms.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/Timer.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xresource.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace platform {

namespace {

constexpr double kFallbackDotsPerInch = 96.0;

// Xlib's default handler ends the process; a window that went away under a request must not.
int reportXError(Display* display, XErrorEvent* error) {
    // Focus handed back to a window that is gone or not viewable is expected now and then.
    if (error->request_code == X_SetInputFocus) return 0;
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "ostrel linux backend: X error '%s' (request %d, resource 0x%lx)\n", text,
                 error->request_code, error->resourceid);
    return 0;
}

// Windows counts in whole dots per inch; so does this backend.
double roundedDotsPerInch(double dpi) {
    if (!(dpi >= 24.0 && dpi <= 960.0)) return kFallbackDotsPerInch;
    return std::nearbyint(dpi);
}

// Xft.dpi where the resource database sets it: it is what the desktop scales text with.
std::optional<double> resourceDotsPerInch(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (!resources) return std::nullopt;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (!database) return std::nullopt;
    std::optional<double> dpi;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) {
        char* end = nullptr;
        double parsed = std::strtod(value.addr, &end);
        if (end != value.addr) dpi = parsed;
    }
    XrmDestroyDatabase(database);
    return dpi;
}

double screenDotsPerInch(int pixels, int millimetres) {
    if (millimetres <= 0 || pixels <= 0) return kFallbackDotsPerInch;
    return pixels * 25.4 / millimetres;
}

} // namespace

struct LinuxBackend::Connection {
    Display* display{nullptr};
    int screen{0};
    std::unique_ptr<X11Atoms> atoms;
    XErrorHandler previousErrorHandler{nullptr};
    int wakeDescriptor{-1}; // an eventfd: wake() makes it readable
};

LinuxBackend::LinuxBackend(const std::string& displayName) : m_connection(std::make_unique<Connection>()) {
    Display* display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
    if (!display) {
        const char* fromEnvironment = std::getenv("DISPLAY");
        std::string name = !displayName.empty() ? displayName : fromEnvironment ? fromEnvironment : "";
        throw std::runtime_error(
            name.empty()
                ? "no X display: DISPLAY is not set; run under an X server, or use scripts/with-x11.sh "
                  "to run on a private one, or choose the headless backend"
                : "cannot open the X display '" + name +
                      "': check that the X server runs and allows this user, or use scripts/with-x11.sh");
    }
    if (!canShowBuffers(display, DefaultScreen(display))) {
        XCloseDisplay(display);
        throw std::runtime_error(
            "the X screen has no true-colour visual for the window's pictures; run the X server "
            "at 24-bit depth (Xvfb: -screen 0 1280x1024x24)");
    }
    m_connection->display = display;
    m_connection->screen = DefaultScreen(display);
    m_connection->atoms = std::make_unique<X11Atoms>(display);
    m_connection->previousErrorHandler = XSetErrorHandler(reportXError);
    m_connection->wakeDescriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_connection->wakeDescriptor < 0) {
        XSetErrorHandler(m_connection->previousErrorHandler);
        m_connection->atoms.reset();
        XCloseDisplay(display);
        throw std::runtime_error("cannot create the event loop's wake-up descriptor (eventfd): the process "
                                 "may have run out of file descriptors");
    }

    int screen = m_connection->screen;
    std::optional<double> resource = resourceDotsPerInch(display);
    double dpiX = roundedDotsPerInch(
        resource.value_or(screenDotsPerInch(DisplayWidth(display, screen), DisplayWidthMM(display, screen))));
    double dpiY = roundedDotsPerInch(resource.value_or(
        screenDotsPerInch(DisplayHeight(display, screen), DisplayHeightMM(display, screen))));
    m_scale = {static_cast<float>(1440.0 / dpiX), static_cast<float>(1440.0 / dpiY)};
    m_painter = std::make_unique<FormPainter>(m_scale);
}

LinuxBackend::~LinuxBackend() {
    Display* display = m_connection->display;
    m_spareBuffer.reset(); // its shared memory is detached through the connection
    ::close(m_connection->wakeDescriptor);
    XSetErrorHandler(m_connection->previousErrorHandler);
    m_connection->atoms.reset();
    XCloseDisplay(display);
}

_XDisplay* LinuxBackend::display() const {
    return m_connection->display;
}
int LinuxBackend::screen() const {
    return m_connection->screen;
}
const X11Atoms& LinuxBackend::atoms() const {
    return *m_connection->atoms;
}

std::unique_ptr<WindowPeer> LinuxBackend::createWindow(Form& form) {
    return std::make_unique<LinuxWindow>(*this, form);
}

void LinuxBackend::messageBox(const std::string& prompt) {
    MessageBoxWindow box(*this, prompt, m_applicationTitle, messageBoxOwner());
    m_messageBoxes.push_back(&box);
    struct Pop {
        std::vector<MessageBoxWindow*>& boxes;
        MessageBoxWindow* box;
        ~Pop() { std::erase(boxes, box); }
    } pop{m_messageBoxes, &box};
    // The nested loop: timers tick and windows paint while the operator reads.
    while (!box.confirmed())
        pump(box.confirmBy());
}

std::optional<LinuxBackend::MessageBoxView> LinuxBackend::openMessageBox() const {
    if (m_messageBoxes.empty()) return std::nullopt;
    const MessageBoxWindow& box = *m_messageBoxes.back();
    return MessageBoxView{box.window(), box.okButton(), box.prompt()};
}

void LinuxBackend::run(const std::function<bool()>& keepGoing) {
    while (keepGoing())
        pump(std::nullopt);
}

void LinuxBackend::runFor(int milliseconds) {
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(0, milliseconds));
    do {
        pump(until);
    } while (Clock::now() < until);
}

void LinuxBackend::processPending() {
    // The round trip brings in every event that the requests so far have caused at the server.
    XSync(display(), False);
    dispatchQueued(false);
    m_timers.tickDue(Clock::now());
    runHostTimer(Clock::now());
    paintPending();
}

void LinuxBackend::wake() {
    uint64_t one = 1;
    // Nothing to do when it fails: the counter is full, so a wake-up is pending anyway.
    [[maybe_unused]] ssize_t written = ::write(m_connection->wakeDescriptor, &one, sizeof one);
}

void LinuxBackend::setHostTimer(int milliseconds, std::function<void()> tick) {
    if (milliseconds <= 0 || !tick) {
        m_hostTimer = {};
        return;
    }
    m_hostTimer.interval = std::chrono::milliseconds(milliseconds);
    m_hostTimer.due = Clock::now() + m_hostTimer.interval;
    m_hostTimer.tick = std::make_shared<std::function<void()>>(std::move(tick));
}

void LinuxBackend::runHostTimer(Clock::time_point now) {
    if (!m_hostTimer.tick || now < m_hostTimer.due) return;
    // Due again before it runs, so that a loop nested in the tick ticks on; missed ticks are skipped.
    auto periods = (now - m_hostTimer.due) / m_hostTimer.interval + 1;
    m_hostTimer.due += periods * m_hostTimer.interval;
    std::shared_ptr<std::function<void()>> tick = m_hostTimer.tick;
    (*tick)();
}

std::optional<LinuxBackend::Clock::time_point> LinuxBackend::nextDeadline() const {
    std::optional<Clock::time_point> next = m_timers.nextDeadline();
    if (m_hostTimer.tick) next = next ? std::min(*next, m_hostTimer.due) : m_hostTimer.due;
    return next;
}

void LinuxBackend::pump(std::optional<Clock::time_point> until) {
    m_timers.tickDue(Clock::now());
    runHostTimer(Clock::now());
    paintPending();
    // Events still unread on the connection make the wait return at once; a wait that ended on a
    // deadline or wake() leaves nothing there to read.
    bool connectionReady = XEventsQueued(display(), QueuedAlready) > 0 || waitForEvent(until);
    dispatchQueued(connectionReady);
    m_timers.tickDue(Clock::now());
    runHostTimer(Clock::now());
    paintPending();
}

bool LinuxBackend::waitForEvent(std::optional<Clock::time_point> until) {
    std::optional<Clock::time_point> wakeAt = nextDeadline();
    if (until) wakeAt = wakeAt ? std::min(*wakeAt, *until) : *until;
    int timeout = -1; // no deadline: until an X event or wake()
    if (wakeAt) {
        // Rounded up: waking a little before the deadline would only spin.
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            std::max(*wakeAt - Clock::now(), Clock::duration::zero()));
        timeout = static_cast<int>(
            std::min<std::chrono::milliseconds::rep>(wait.count(), std::numeric_limits<int>::max()));
    }
    pollfd watched[2] = {{ConnectionNumber(display()), POLLIN, 0}, {m_connection->wakeDescriptor, POLLIN, 0}};
    poll(watched, 2, timeout);
    if (watched[1].revents & POLLIN) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t drained = ::read(m_connection->wakeDescriptor, &count, sizeof count);
    }
    return (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

void LinuxBackend::dispatchQueued(bool readMore) {
    // XPending reads the connection again each time the queue runs dry.
    while (XEventsQueued(display(), readMore ? QueuedAfterFlush : QueuedAlready) > 0) {
        XEvent event;
        XNextEvent(display(), &event);
        dispatch(event);
    }
}

void LinuxBackend::dispatch(XEvent& event) {
    Window target = event.xany.window;
    for (MessageBoxWindow* box : m_messageBoxes) {
        if (box->window() == target) return box->handleEvent(event);
    }
    for (LinuxWindow* window : m_windows) {
        if (window->window() == target) return window->handleEvent(event);
    }
}

void LinuxBackend::paintPending() {
    for (LinuxWindow* window : m_windows)
        window->paintPending();
    flushNewRequests();
}

void LinuxBackend::flushNewRequests() {
    if (NextRequest(display()) == m_flushedRequest) return;
    XFlush(display());
    m_flushedRequest = NextRequest(display());
}

unsigned long LinuxBackend::messageBoxOwner() const {
    // The most recent window that shows, else the host's; a message box without either stands alone.
    for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
        if ((*it)->mapped()) return (*it)->window();
    }
    return m_hostWindow;
}

void LinuxBackend::setHostWindow(unsigned long window) {
    if (window == m_hostWindow) return;
    m_hostWindow = window;
    for (LinuxWindow* shown : m_windows)
        shown->hostWindowChanged();
    flushNewRequests();
}

void LinuxBackend::attach(LinuxWindow& window) {
    m_windows.push_back(&window);
}

void LinuxBackend::detach(LinuxWindow& window) {
    std::erase(m_windows, &window);
}

void LinuxBackend::timerChanged(Timer& timer) {
    m_timers.update(timer, Clock::now());
}

void LinuxBackend::forgetTimersOf(const Form& form) {
    m_timers.forgetTimersOf(form);
}

} // namespace platform
