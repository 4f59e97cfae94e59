/*
 * Implements the two commands that draw the component: a timed demo of machine stops, and a single
 * picture of its window. The demo links to a controller, then steps a DemoHost through time,
 * either beside a real X window or writing a PNG frame per half second; trouble with the display
 * falls back to the frames. The snapshot sets or reads two status words, shows the window once and
 * renders it to a file. The add functions at the end only register options; the work starts when
 * the function they return is called.
 */
#include "ostrel-check/DemoCommand.h"

#include "ostrel-check/AssetFolder.h"
#include "ostrel-check/ControllerLink.h"
#include "ostrel-check/ControllerPanelHost.h"
#include "ostrel-check/DemoHost.h"
#include "ostrel-check/HeadlessScenarioBackend.h"
#include "ostrel-check/LinuxScenarioBackend.h"
#include "ostrel-check/PanelSetup.h"
#include "ostrel-check/StopCauses.h"
#include "platform/backends/linux/FormSnapshot.h"

// Before X11, whose macros (Success, None) would rename what CLI11 declares.
#include <CLI/CLI.hpp>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo-xlib.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace player {

namespace {

struct DemoOptions {
    PanelOptions panel;
    long seconds{28};
    bool headless{false};
    std::string out{"out/demo"};
    std::string plc; // HOST:PORT; empty: the simulated controller
    std::string map; // empty: the shipped one
};

// --plc HOST:PORT and --map FILE.
void addControllerOptions(CLI::App& command, std::string& plc, std::string& map, const std::string& plcHelp) {
    command.add_option("--plc", plc, plcHelp)
        ->type_name("HOST:PORT")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // The parser takes an empty string as valid and other text as the error message. A
                // malformed address is thus a usage error during parsing, before a controller is
                // contacted.
                try {
                    controllerAddressFrom(text);
                    return std::string();
                } catch (const std::invalid_argument& wrong) {
                    return std::string(wrong.what());
                }
            },
            ""));
    command
        .add_option("--map", map,
                    "which controller register holds which variable (default: the shipped "
                    "plc/packaging-line.json in the assets)")
        ->type_name("FILE");
}

void writeFrame(DemoHost& demo, const std::string& path) {
    const HostScreenState& screen = demo.screen();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, screen.width, screen.height);
    cairo_t* cr = cairo_create(surface);
    // The order matters: the host screen is painted first and the component's window over it. When
    // there is no window, the frame shows the host screen alone.
    paintHostScreen(cr, screen);
    platform::Backend& backend = demo.backend().backend();
    if (ostrel::CheckForm* window = demo.window())
        paintComponentWindow(cr, *window, backend.nativeTwipsPerPixelX(), backend.nativeTwipsPerPixelY());
    cairo_destroy(cr);
    // The status is kept while the surface is released, and the exception comes last, so a failed
    // write does not leak cairo objects.
    cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write the frame " + path + ": " + cairo_status_to_string(status));
}

// The frames' folder, made with its parents; a failure says which folder and why.
void makeFrameFolder(const std::filesystem::path& folder) {
    std::error_code failed;
    // The overload with an error code does not throw a filesystem error, which leaves room for the
    // fuller messages below.
    std::filesystem::create_directories(folder, failed);
    if (!failed) return;
    // A file where a folder should be reads "File exists" or "Not a directory": name the file.
    std::error_code ignored;
    // Climbs from the wanted folder towards the root. For "a/b/c" where "a/b" is a file, the first
    // round finds nothing that exists and the second names "a/b". A relative path ends when its
    // parent is empty.
    for (std::filesystem::path part = folder; !part.empty(); part = part.parent_path()) {
        if (std::filesystem::exists(part, ignored) && !std::filesystem::is_directory(part, ignored))
            throw std::runtime_error("cannot make the folder " + folder.string() + " for the frames: " +
                                     part.string() + " is a file, not a folder. Give --out another folder.");
        // The root is its own parent, so without this test the loop would not end for an absolute
        // path.
        if (part == part.parent_path()) break;
    }
    throw std::runtime_error("cannot make the folder " + folder.string() + " for the frames: " +
                             failed.message() + ". Give --out a folder you may write to.");
}

int runHeadless(const DemoOptions& options, const ControllerLink& controller, std::ostream& out) {
    // Comes before the host is built, so an unusable folder is reported before any of the demo is
    // played.
    makeFrameFolder(options.out);
    DemoHost demo(
        [](const platform::FaultSwitches& faults) {
            return std::make_unique<HeadlessScenarioBackend>(faults);
        },
        options.panel, controller);
    int frames = 0;
    // Time advances first and the picture is taken after, so the first frame shows 500 ms, not 0.
    // With 28 seconds the loop runs 56 times and writes frame-0000.png to frame-0055.png.
    for (int64_t at = 0; at < options.seconds * 1000; at += 500) {
        demo.runUntil(at + 500);
        char name[32];
        // Four digits are a minimum, not a limit. The longest demo the option allows, 86400 s,
        // ends with frame-172799.png, which still fits the buffer.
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
        // Asks the window manager to send a message when the user closes the window. Without it
        // the manager may simply cut the connection, and handleEvents could not end the demo in
        // order.
        XSetWMProtocols(m_display, m_window, &m_deleteWindow, 1);
        // Exposure events trigger repaints and structure events include MapNotify; handleEvents
        // depends on both.
        XSelectInput(m_display, m_window, ExposureMask | StructureNotifyMask);
        XMapRaised(m_display, m_window);
        m_surface = cairo_xlib_surface_create(m_display, m_window, DefaultVisual(m_display, s), screen.width,
                                              screen.height);
        XSync(m_display, False);
    }
    ~HostWindow() {
        // The surface draws through this connection and window, so it must go first and the
        // connection last.
        cairo_surface_destroy(m_surface);
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    // A copy would release the same surface, window and connection a second time.
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Handles what the window system sent; false once the user closed the host screen.
    bool handleEvents(bool& exposed) {
        // Works only while events are waiting, so it does not block the demo's clock. The flag
        // exposed is set but not cleared here; the caller must start it at false.
        while (XPending(m_display)) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == Expose) exposed = true;
            // The focus may only go to a viewable window. Asking before the window is mapped would
            // bring an X error, hence the wait for MapNotify.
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
        // Two buffers must be emptied in this order: cairo hands its drawing to Xlib, then Xlib
        // sends its requests to the server.
        cairo_surface_flush(m_surface);
        XFlush(m_display);
    }

  private:
    Display* m_display{nullptr};
    Window m_window{0};
    Atom m_deleteWindow{0};
    cairo_surface_t* m_surface{nullptr};
};

int runOnDisplay(const DemoOptions& options, const ControllerLink& controller, std::ostream& out) {
    DemoHost demo(
        [](const platform::FaultSwitches& faults) { return std::make_unique<LinuxScenarioBackend>(faults); },
        options.panel, controller);
    // Built after the demo, because it takes its size from the demo's screen, and so destroyed
    // before it.
    HostWindow host(demo.screen());
    out << "demo: playing " << options.seconds
        << " s of machine stops on the display (close the host window to "
        << "stop early)\n";
    // A copy, not a reference: screen() refers to the state that runUntil changes, and a reference
    // would make the comparison below find no difference.
    HostScreenState shown = demo.screen();
    host.paint(shown);
    bool open = true;
    while (open && demo.now() < options.seconds * 1000) {
        // Short steps of 100 ms let the window react between them; a close request ends the loop
        // after the current step.
        demo.runUntil(demo.now() + 100);
        bool exposed = false;
        open = host.handleEvents(exposed);
        const HostScreenState& now = demo.screen();
        // Repaints when something visible differs. The clock counts in whole seconds: going from
        // 1900 to 2000 ms repaints, from 2000 to 2100 ms does not.
        bool changed = now.stoppedStation != shown.stoppedStation || now.arrowX != shown.arrowX ||
                       now.clock / 1000 != shown.clock / 1000;
        if (exposed || changed) {
            shown = now;
            host.paint(shown);
        }
    }
    return 0;
}

int runDemo(DemoOptions options, const CommonOptions& common, std::ostream& out, std::ostream& err) {
    // Stays outside the try blocks on purpose of the status: AssetsMissing travels up to
    // runCommandLine, which prints it. The options are a copy, so the stored ones are not changed.
    options.panel.assets = findAssetFolder(assetSearchFor(common.assets));
    std::unique_ptr<ControllerLink> controller;
    try {
        // An exception from linking or from the wait ends the demo with status 1, before a window
        // is opened or a frame written. The second field of ServedPanel is true for Arabic only.
        controller = linkToController(options.plc, options.map, options.panel.assets,
                                      ServedPanel{options.panel.resolution, options.panel.language == "ar"});
        controller->waitForStatusWords(kFirstAnswerPatience);
    } catch (const std::exception& failure) {
        err << "ostrel-check demo: " << failure.what() << "\n";
        return 1;
    }
    // An external controller says which panel it talks to.
    if (!options.plc.empty()) options.panel.resolution = controller->resolution(options.panel.resolution);
    out << "demo: " << controller->description() << std::endl;
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts the same as one that is not set.
    bool headless = options.headless || !display || !*display;
    try {
        // An exception here, whether on opening or midway, leads to the headless run below. That
        // run builds a new DemoHost, whose clock starts at 0 again, but keeps the same controller
        // link.
        if (!headless) return runOnDisplay(options, *controller, out);
    } catch (const std::exception& noDisplay) {
        err << "ostrel-check demo: " << noDisplay.what() << "; playing headless instead\n";
    }
    try {
        return runHeadless(options, *controller, out);
    } catch (const std::exception& failure) {
        err << "ostrel-check demo: " << failure.what() << "\n";
        return 1;
    }
}

struct SnapshotOptions {
    PanelOptions panel;
    // Both words are used only when no controller address is given; otherwise the controller
    // supplies them.
    int16_t current{0};
    int16_t trigger{0};
    std::string file;
    std::string plc; // HOST:PORT; empty: the words given
    std::string map; // empty: the shipped one
};

int runSnapshot(SnapshotOptions options, const CommonOptions& common, std::ostream& out, std::ostream& err) {
    options.panel.assets = findAssetFolder(assetSearchFor(common.assets));
    try {
        auto headless = [](const platform::FaultSwitches& faults) {
            return std::make_unique<HeadlessScenarioBackend>(faults);
        };
        // Declared before the panel so that it is destroyed after it: ControllerPanelHost is built
        // on this link's variables.
        std::unique_ptr<ControllerLink> controller;
        std::unique_ptr<PlayerHost> panel;
        if (options.plc.empty()) {
            panel = std::make_unique<PlayerHost>(headless, options.panel.assets);
            // The words are stored under prefix "2", the same prefix that ShowMe gets below. The
            // two must agree, or the window would look for other variables.
            panel->kit().store().set(currentStateVariable("2"), platform::Variant(options.current));
            panel->kit().store().set(triggerVariable("2"), platform::Variant(options.trigger));
        } else {
            controller = linkToController(options.plc, options.map, options.panel.assets, {});
            controller->waitForStatusWords(kFirstAnswerPatience);
            panel = std::make_unique<ControllerPanelHost>(headless, options.panel.assets,
                                                          controller->variables());
        }
        PlayerHost& host = *panel;
        // The panel gets its resolution and language before the component is loaded and shown, the
        // same order DemoHost follows.
        configurePanel(host, options.panel);
        ostrel::LoadedLibrary library(host);
        ostrel::CCheck check(library);
        // The arrow is at 0,0 and the fault number is 0; the picture depends on the status words
        // and the panel, not on a particular station.
        int16_t x = 0, y = 0, fault = 0, machine = 2;
        std::string prefix = "2";
        check.ShowMe(x, y, fault, machine, prefix);
        platform::renderFormToPng(library.window(), options.file, host.backend().nativeTwipsPerPixelX(),
                                  host.backend().nativeTwipsPerPixelY());
        out << "snapshot: " << options.file;
        // The link is null when the words came from the options, and then the line names only the
        // file.
        if (controller) out << " (" << controller->description() << ")";
        out << "\n";
        return 0;
    } catch (const std::exception& failure) {
        err << "ostrel-check snapshot: " << failure.what() << "\n";
        return 1;
    }
}

// The bit -> cause table of the snapshot's help, in the window's own texts.
std::string bitTable() {
    std::string table = "The status words' bits 0 to 7 light the lamps of these stop causes "
                        "(bit 0 is 1 or 0x01, bit 7 is 128 or 0x80):";
    // The position in this list is the bit number, so the list's order must match the bits. Index
    // 3, for example, describes bit 3, whose value is 8.
    std::vector<std::string> causes = stopCauses();
    for (size_t bit = 0; bit < causes.size(); ++bit)
        table += "\n  bit " + std::to_string(bit) + "  " + causes[bit];
    return table;
}

// Only PNG is written; a name that says otherwise would get a PNG under a false name.
CLI::Validator pngFileName() {
    return CLI::Validator(
        [](const std::string& name) {
            // The extension includes its dot: "panel.PNG" gives ".PNG" and is accepted after
            // lowering, while "panel" gives nothing and is refused.
            std::string extension = std::filesystem::path(name).extension().string();
            for (char& c : extension)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (extension == ".png") return std::string();
            return "the snapshot is written as PNG; give a file name ending in .png, not '" + name + "'";
        },
        "");
}

} // namespace

Subcommand addDemoCommand(CLI::App& app, const CommonOptions& common) {
    // The parser writes into this object after the function has returned, and the returned
    // function reads it later still. Shared ownership keeps it alive for both.
    auto options = std::make_shared<DemoOptions>();
    CLI::App* command = app.add_subcommand(
        "demo", "The demo host: a packaging line whose stations stop one after another on both sides and\n"
                "heights of the screen; a simulated controller publishes the status words and the host\n"
                "calls ShowMe, Werte and CloseMe as the panel does");
    addPanelOptions(*command, options->panel);
    // A round is four stops of kStopCycle, 7000 ms each, which gives the default of 28. The upper
    // limit is one day.
    command->add_option("--seconds", options->seconds, "how long to play; 28 is one round of four stops")
        ->check(CLI::Range(1L, 24L * 3600L))
        ->capture_default_str();
    command->add_flag("--headless", options->headless,
                      "draw PNG frames of the whole screen (host and window) instead of opening\n"
                      "windows; the default when there is no DISPLAY");
    command->add_option("--out", options->out, "the folder for the frames")
        ->type_name("DIR")
        ->capture_default_str();
    addControllerOptions(*command, options->plc, options->map,
                         "read the status words from this controller instead of starting the simulated one");
    return {command, [options, &common](std::ostream& out, std::ostream& err) {
                return runDemo(*options, common, out, err);
            }};
}

Subcommand addSnapshotCommand(CLI::App& app, const CommonOptions& common) {
    auto options = std::make_shared<SnapshotOptions>();
    CLI::App* command = app.add_subcommand(
        "snapshot", "Writes a PNG picture of the window as a panel of that resolution and language shows it\n"
                    "for the two status words (machine prefix \"2\"); needs no X server");
    addPanelOptions(*command, options->panel);
    addStatusWordOption(*command, "--aktuell", options->current, "the current-state word");
    addStatusWordOption(*command, "--ausloeser", options->trigger, "the trigger word");
    addControllerOptions(
        *command, options->plc, options->map,
        "read both status words once from this controller (instead of --aktuell, --ausloeser)");
    // The words come either from the controller or from the options. Giving both is a usage error,
    // so neither source silently wins.
    command->get_option("--plc")->excludes("--aktuell")->excludes("--ausloeser");
    // Without a controller runSnapshot does not read the map, so --map alone is refused instead of
    // being ignored.
    command->get_option("--map")->needs("--plc");
    command->add_option("--out", options->file, "the PNG file to write")
        ->type_name("FILE.png")
        ->required()
        ->check(pngFileName());
    // Passes the function itself, so the table is built when the help is printed, not on each
    // start.
    command->footer(bitTable);
    return {command, [options, &common](std::ostream& out, std::ostream& err) {
                return runSnapshot(*options, common, out, err);
            }};
}

} // namespace player
