#include "ostrel-check/DemoCommand.h"

#include "ostrel-check/DemoHost.h"
#include "ostrel-check/HeadlessScenarioBackend.h"
#include "ostrel-check/LinuxScenarioBackend.h"
#include "ostrel-check/PanelSetup.h"
#include "platform/backends/linux/FormSnapshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <stdexcept>

namespace player {

namespace {

struct DemoOptions {
    PanelOptions panel;
    long seconds{28};
    bool headless{false};
    std::string out{"out/demo"};
};

DemoOptions readDemoOptions(const std::vector<std::string>& arguments) {
    DemoOptions options;
    for (size_t i = 1; i < arguments.size(); ++i) {
        const std::string& option = arguments[i];
        if (readPanelOption(arguments, i, options.panel)) continue;
        if (option == "--seconds")
            options.seconds = numberAfter(arguments, i, 1, 24 * 3600);
        else if (option == "--headless")
            options.headless = true;
        else if (option == "--out") {
            if (i + 1 == arguments.size()) throw std::invalid_argument("--out needs a folder for the frames");
            options.out = arguments[++i];
        } else
            throw std::invalid_argument("demo does not know the option '" + option + "'");
    }
    return options;
}

void writeFrame(DemoHost& demo, const std::string& path) {
    const HostScreenState& screen = demo.screen();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height);
    cairo_t* cr = cairo_create(surface);
    paintHostScreen(cr, screen);
    platform::Backend& backend = demo.backend().backend();
    if (ostrel::CheckForm* window = demo.window())
        paintComponentWindow(cr, *window, backend.nativeTwipsPerPixelX(), backend.nativeTwipsPerPixelY());
    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write the frame " + path + ": " + cairo_status_to_string(status));
}

int runHeadless(const DemoOptions& options, std::ostream& out) {
    std::filesystem::create_directories(options.out);
    DemoHost demo(
        [](const platform::FaultSwitches& faults) {
            return std::make_unique<HeadlessScenarioBackend>(faults);
        },
        options.panel);
    int frames = 0;
    for (int64_t at = 0; at < options.seconds * 1000; at += 500) {
        demo.runUntil(at + 500);
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", frames++);
        writeFrame(demo, (std::filesystem::path(options.out) / name).string());
    }
    out << "demo: " << options.seconds << " s of machine stops at " << options.panel.resolution << " pixels ("
        << options.panel.language << "), " << frames << " frames written to "
        << std::filesystem::absolute(options.out).string() << "\n";
    return 0;
}

// The panel's own screen: a normal window on its own connection, so the component's backend
// never sees its events.
class HostWindow {
  public:
    explicit HostWindow(const HostScreenState& screen) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display) throw std::runtime_error("cannot open the X display for the host screen");
        int s = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(
            m_display, RootWindow(m_display, s), 0, 0, static_cast<unsigned>(screen.width),
            static_cast<unsigned>(screen.height), 0, BlackPixel(m_display, s), BlackPixel(m_display, s));
        XStoreName(m_display, m_window, "Packaging line (ostrel-check demo)");
        m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols(m_display, m_window, &m_deleteWindow, 1);
        XSelectInput(m_display, m_window, ExposureMask | StructureNotifyMask);
        XMapRaised(m_display, m_window);
        m_surface = cairo_xlib_surface_create(m_display, m_window, DefaultVisual(m_display, s), screen.width,
                                              screen.height);
        XSync(m_display, False);
    }
    ~HostWindow() {
        cairo_surface_destroy(m_surface);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Handles what the window system sent; false once the user closed the host screen.
    bool handleEvents(bool& exposed) {
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == Expose) exposed = true;
            if (event.type == MapNotify) XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
            if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == m_deleteWindow)
                return false;
        }
        return true;
    }

    void paint(const HostScreenState& screen) {
        cairo_t* cr = cairo_create(m_surface);
        paintHostScreen(cr, screen);
        cairo_destroy(cr);
        cairo_surface_flush(m_surface);
        XFlush(m_display);
    }

  private:
    Display* m_display{nullptr};
    Window m_window{0};
    Atom m_deleteWindow{0};
    cairo_surface_t* m_surface{nullptr};
};

int runOnDisplay(const DemoOptions& options, std::ostream& out) {
    DemoHost demo(
        [](const platform::FaultSwitches& faults) { return std::make_unique<LinuxScenarioBackend>(faults); },
        options.panel);
    HostWindow host(demo.screen());
    out << "demo: playing " << options.seconds
        << " s of machine stops on the display (close the host window to "
        << "stop early)\n";
    HostScreenState shown = demo.screen();
    host.paint(shown);
    bool open = true;
    while (open && demo.now() < options.seconds * 1000) {
        demo.runUntil(demo.now() + 100);
        bool exposed = false;
        open = host.handleEvents(exposed);
        const HostScreenState& now = demo.screen();
        bool changed = now.stoppedStation != shown.stoppedStation || now.arrowX != shown.arrowX ||
                       now.clock / 1000 != shown.clock / 1000;
        if (exposed || changed) {
            shown = now;
            host.paint(shown);
        }
    }
    return 0;
}

} // namespace

int runDemo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    DemoOptions options;
    try {
        options = readDemoOptions(arguments);
    } catch (const std::invalid_argument& wrong) {
        err << "ostrel-check demo: " << wrong.what() << "\nRun 'ostrel-check --help' for the options.\n";
        return 2;
    }
    const char* display = std::getenv("DISPLAY");
    bool headless = options.headless || !display || !*display;
    try {
        if (!headless) return runOnDisplay(options, out);
    } catch (const std::exception& noDisplay) {
        err << "ostrel-check demo: " << noDisplay.what() << "; playing headless instead\n";
    }
    try {
        return runHeadless(options, out);
    } catch (const std::exception& failure) {
        err << "ostrel-check demo: " << failure.what() << "\n";
        return 1;
    }
}

int runSnapshot(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    PanelOptions panel;
    long current = 0;
    long trigger = 0;
    std::string file;
    try {
        for (size_t i = 1; i < arguments.size(); ++i) {
            const std::string& option = arguments[i];
            if (readPanelOption(arguments, i, panel)) continue;
            if (option == "--aktuell")
                current = numberAfter(arguments, i, -32768, 32767);
            else if (option == "--ausloeser")
                trigger = numberAfter(arguments, i, -32768, 32767);
            else if (option == "--out") {
                if (i + 1 == arguments.size()) throw std::invalid_argument("--out needs a PNG file name");
                file = arguments[++i];
            } else
                throw std::invalid_argument("snapshot does not know the option '" + option + "'");
        }
        if (file.empty()) throw std::invalid_argument("snapshot needs --out FILE.png");
    } catch (const std::invalid_argument& wrong) {
        err << "ostrel-check snapshot: " << wrong.what() << "\nRun 'ostrel-check --help' for the options.\n";
        return 2;
    }
    try {
        PlayerHost host(
            [](const platform::FaultSwitches& faults) {
                return std::make_unique<HeadlessScenarioBackend>(faults);
            },
            OSTREL_ASSETS_DIR);
        configurePanel(host, panel);
        host.kit().store().set(currentStateVariable("2"), platform::Variant(static_cast<int16_t>(current)));
        host.kit().store().set(triggerVariable("2"), platform::Variant(static_cast<int16_t>(trigger)));
        ostrel::LoadedLibrary library(host);
        ostrel::CCheck check(library);
        int16_t x = 0, y = 0, fault = 0, machine = 2;
        std::string prefix = "2";
        check.ShowMe(x, y, fault, machine, prefix);
        platform::renderFormToPng(library.window(), file, host.backend().nativeTwipsPerPixelX(),
                                  host.backend().nativeTwipsPerPixelY());
        out << "snapshot: " << file << "\n";
        return 0;
    } catch (const std::exception& failure) {
        err << "ostrel-check snapshot: " << failure.what() << "\n";
        return 1;
    }
}

} // namespace player
