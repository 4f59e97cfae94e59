// Runs a toolkit example host (examples/qt-host, examples/gtk-host) full screen on the display it is
// given, as an operator meets it, and checks what the operator sees: the stop window above the
// panel beside the arrow with the pixels of `ostrel-check snapshot`, the panel keeping the keyboard
// focus, a drag moving the window, a message box leaving the panel's clock running, and the host
// ending with 0 when the machine runs again.
//   toolkit_host_check --snapshot FILE.png --assets DIR [--box] [--no-input] [--shots DIR] -- HOST ARG...
// On X11 the pointer and the keys are XTEST's, on sway the virtual pointer's; only X11 is asked for
// a focused panel and a key that reaches it, elsewhere the focus must stay as it was. --no-input:
// the compositor has no seat (headless Weston), so no drag is tried. --box: the host is given a
// copy of the assets without the lit lamp's picture; the boxes it brings are confirmed after a
// while. Exits 0 when every check holds, 1 otherwise, saying which failed.

#include "WaylandSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using platform::FormPixels;

int failures = 0;
void expect(bool holds, const std::string& what) {
    std::cout << (holds ? "ok: " : "FAILED: ") << what << "\n";
    if (!holds) ++failures;
}

std::optional<FormPixels> readPng(const std::string& file) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(file.c_str());
    std::optional<FormPixels> pixels;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        pixels.emplace();
        pixels->width = cairo_image_surface_get_width(surface);
        pixels->height = cairo_image_surface_get_height(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        for (int y = 0; y < pixels->height; ++y)
            for (int x = 0; x < pixels->width; ++x)
                pixels->argb.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] | 0xFF000000u);
    }
    cairo_surface_destroy(surface);
    return pixels;
}

void writePng(const FormPixels& pixels, const std::string& file) {
    std::vector<uint32_t> copy = pixels.argb;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()), CAIRO_FORMAT_RGB24,
                                            pixels.width, pixels.height, pixels.width * 4);
    cairo_surface_write_to_png(surface, file.c_str());
    cairo_surface_destroy(surface);
}

// The X server's whole screen, as xwd takes it.
std::optional<FormPixels> x11Screenshot(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    FormPixels pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.argb.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u);
    XDestroyImage(image);
    return pixels;
}

struct Place {
    int x;
    int y;
};

// Where the screen shows the window's pixels, every one of them.
std::optional<Place> find(const FormPixels& screen, const FormPixels& want) {
    const uint32_t first = want.at(0, 0) & 0xFFFFFF;
    for (int y = 0; y + want.height <= screen.height; ++y)
        for (int x = 0; x + want.width <= screen.width; ++x)
            if ((screen.at(x, y) & 0xFFFFFF) == first && waylandtest::showsAt(screen, want, x, y))
                return Place{x, y};
    return std::nullopt;
}

// The host as a child: its standard input ours to write, its standard output read line by line.
class HostProcess {
  public:
    explicit HostProcess(const std::vector<std::string>& command) {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("no pipe for the host");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + command[0]);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        m_output = out[0];
    }
    ~HostProcess() {
        if (m_input >= 0) close(m_input);
        close(m_output);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The groups of the next line that matches (an unmatched group empty), within the time; every
    // line read is echoed.
    std::optional<std::vector<std::string>> waitFor(const std::regex& pattern,
                                                    std::chrono::milliseconds within) {
        const Clock::time_point end = Clock::now() + within;
        while (true) {
            for (size_t newline; (newline = m_buffer.find('\n')) != std::string::npos;) {
                m_line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                std::cout << "  | " << m_line << "\n";
                std::smatch match;
                if (std::regex_search(m_line, match, pattern)) {
                    std::vector<std::string> groups;
                    for (const auto& group : match)
                        groups.push_back(group.str());
                    return groups;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0) return std::nullopt;
            pollfd ready{m_output, POLLIN, 0};
            if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
            char chunk[512];
            const ssize_t got = read(m_output, chunk, sizeof chunk);
            if (got <= 0) return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }
    void say(const std::string& text) {
        if (write(m_input, text.data(), text.size()) < 0) std::cerr << "cannot write to the host\n";
    }
    // Its exit status, or -1 when it did not end in time.
    int exitStatus(std::chrono::milliseconds within) {
        const Clock::time_point end = Clock::now() + within;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

  private:
    pid_t m_pid{-1};
    int m_input{-1};
    int m_output{-1};
    std::string m_buffer;
    std::string m_line;
};

// The pointer and the keys of the session the host runs in.
class Input {
  public:
    explicit Input(bool none) {
        if (waylandtest::compositor().empty()) {
            m_x11 = XOpenDisplay(nullptr);
            if (!m_x11) throw std::runtime_error("cannot open DISPLAY");
        } else if (!none) {
            m_pointer.emplace(1280, 1024);
        }
    }
    ~Input() {
        if (m_x11) XCloseDisplay(m_x11);
    }
    Display* x11() const { return m_x11; }
    void moveTo(int x, int y) {
        if (m_x11) {
            XTestFakeMotionEvent(m_x11, -1, x, y, CurrentTime);
            XSync(m_x11, False);
        } else {
            m_pointer->moveTo(x, y);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    void press(bool down) {
        if (m_x11) {
            XTestFakeButtonEvent(m_x11, 1, down, CurrentTime);
            XSync(m_x11, False);
        } else {
            m_pointer->press(down);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    void drag(Place from, Place to) {
        moveTo(from.x, from.y);
        press(true);
        for (int step = 1; step <= 5; ++step)
            moveTo(from.x + (to.x - from.x) * step / 5, from.y + (to.y - from.y) * step / 5);
        press(false);
        moveTo(1270, 1010); // a compositor's own cursor would stand in the window's pixels
    }
    void key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(m_x11, symbol);
        XTestFakeKeyEvent(m_x11, code, True, CurrentTime);
        XTestFakeKeyEvent(m_x11, code, False, CurrentTime);
        XSync(m_x11, False);
    }

  private:
    Display* m_x11{nullptr};
    std::optional<waylandtest::VirtualPointer> m_pointer;
};

std::optional<FormPixels> screenshot(Input& input) {
    return input.x11() ? x11Screenshot(input.x11()) : waylandtest::screenshot();
}

// The window shows, sooner or later, with every pixel as the snapshot has it.
std::optional<Place> waitUntilShown(Input& input, const FormPixels& window, const std::string& keep) {
    std::optional<FormPixels> screen;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
    do {
        screen = screenshot(input);
        if (screen)
            if (auto place = find(*screen, window)) {
                if (!keep.empty()) writePng(*screen, keep);
                return place;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (Clock::now() < end);
    if (screen && !keep.empty()) writePng(*screen, keep);
    return std::nullopt;
}

// Confirms the box the host told of: its OK button clicked where the host said it is.
void confirmBox(Input& input, const std::vector<std::string>& told) {
    int x = std::stoi(told[2]);
    int y = std::stoi(told[3]);
    if (!told[1].empty()) {
        Window child = 0;
        XTranslateCoordinates(input.x11(), static_cast<Window>(std::stoul(told[1])),
                              DefaultRootWindow(input.x11()), x, y, &x, &y, &child);
    }
    input.moveTo(x, y);
    input.press(true);
    input.press(false);
}

// The assets without the lit lamp's picture at 1280, in a folder of their own.
std::string assetsMissingALamp(const std::string& assets) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("missing-lamp-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::copy(assets, folder, fs::copy_options::recursive);
    fs::remove(folder / "Standard/OstrelHeader/OstrelHeader_Check_1_1280.gif");
    return folder.string();
}

} // namespace

int main(int argc, char** argv) {
    std::string snapshot;
    std::string shots;
    std::string assets;
    bool box = false;
    bool noInput = false;
    std::vector<std::string> command;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--snapshot" && i + 1 < argc) {
            snapshot = argv[++i];
        } else if (argument == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (argument == "--shots" && i + 1 < argc) {
            shots = argv[++i];
        } else if (argument == "--box") {
            box = true;
        } else if (argument == "--no-input") {
            noInput = true;
        } else if (argument == "--") {
            command.assign(argv + i + 1, argv + argc);
            break;
        }
    }
    const std::optional<FormPixels> window = readPng(snapshot);
    if (command.empty() || !window || assets.empty()) {
        std::cerr << "usage: toolkit_host_check --snapshot FILE.png --assets DIR [--box] [--no-input] "
                     "[--shots DIR] "
                     "-- HOST ARG...\n";
        return 2;
    }
    const std::string name = command[0].substr(command[0].rfind('/') + 1);
    const std::string where = waylandtest::compositor().empty() ? "x11" : waylandtest::compositor();
    auto shot = [&](const std::string& what) {
        return shots.empty() ? std::string() : shots + "/" + name + "-" + where + "-" + what + ".png";
    };
    try {
        Input input(noInput);
        if (box) assets = assetsMissingALamp(assets);
        command.insert(command.end(), {"--until-input", "--clock", "100", "--assets", assets});
        HostProcess host(command);
        std::optional<std::vector<std::string>> returned;
        const std::regex returnedLine(R"(returned after (\d+) ms; the panel's clock ticked (\d+) times)");
        if (box) {
            // Each lit lamp without its picture brings a box of its own, one after the other, often
            // at the same place: the last one told is clicked again until ShowMe returns.
            const std::regex either(
                R"(a message box waits \((?:window (\d+), )?OK at (\d+),(\d+)\)|)" +
                std::string(R"(returned after (\d+) ms; the panel's clock ticked (\d+) times)"));
            auto told = host.waitFor(either, std::chrono::seconds(20));
            expect(told && (*told)[4].empty(), "the missing picture's message box opens");
            if (!told || !(*told)[4].empty()) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // the operator reads it
            if (auto seen = screenshot(input); seen && !shots.empty()) writePng(*seen, shot("box"));
            std::vector<std::string> last = *told;
            for (int click = 0; click < 8 && !returned; ++click) {
                confirmBox(input, last);
                auto next = host.waitFor(either, std::chrono::seconds(2));
                if (next && !(*next)[4].empty()) {
                    returned = next;
                } else if (next) {
                    last = *next;
                }
            }
            expect(bool(returned), "every box is confirmed by a click on its OK button");
            if (!returned) return 1;
            const int took = std::stoi((*returned)[4]);
            const int ticks = std::stoi((*returned)[5]);
            // Its clock ticks every 100 ms; half of them is plenty on a loaded machine.
            expect(took >= 1500 && ticks >= took / 200,
                   "the panel's clock ran while the boxes waited: " + std::to_string(ticks) + " ticks in " +
                       std::to_string(took) + " ms");
            host.say("\n");
            expect(host.exitStatus(std::chrono::seconds(10)) == 0, "the host exits 0 after the boxes");
            std::filesystem::remove_all(assets);
            return failures == 0 ? 0 : 1;
        }
        returned = host.waitFor(returnedLine, std::chrono::seconds(20));
        expect(bool(returned), "ShowMe and Werte return");
        if (!returned) return 1;
        const auto focus = host.waitFor(std::regex(R"(keyboard focus: (yes|no) before, (yes|no) after)"),
                                        std::chrono::seconds(10));
        // Headless sway has a seat without a keyboard: GTK never counts itself focused there, Qt does.
        expect(focus && (*focus)[1] == (*focus)[2] && (!input.x11() || (*focus)[1] == "yes"),
               "the panel keeps the keyboard focus while the window shows");

        const std::optional<Place> shown = waitUntilShown(input, *window, shot("shown"));
        expect(bool(shown), "the window shows above the panel with the snapshot's pixels");
        if (shown) {
            std::cout << "  the window at " << shown->x << "," << shown->y << "\n";
            // The arrow at (900, 700): the wider side is the left, the window stands left of it.
            expect(shown->x + window->width <= 900, "the window stands beside the arrow, on its wider side");
        }
        if (input.x11()) {
            input.key(XK_a);
            expect(bool(host.waitFor(std::regex("key a"), std::chrono::seconds(3))),
                   "a key typed while the window shows reaches the panel");
        }
        if (shown && !noInput) {
            const Place grip{shown->x + 60, shown->y + 12}; // on the title
            const Place to{grip.x + 150, grip.y + 100};
            input.drag(grip, to);
            const std::optional<Place> moved = waitUntilShown(input, *window, shot("dragged"));
            expect(moved && moved->x == shown->x + 150 && moved->y == shown->y + 100,
                   "a drag moves the window by as much as the pointer moved");
        }
        host.say("\n");
        expect(bool(host.waitFor(std::regex("the machine runs again"), std::chrono::seconds(10))),
               "the host closes the window when the machine runs again");
        const int status = host.exitStatus(std::chrono::seconds(10));
        expect(status == 0, "the host exits 0 (" + std::to_string(status) + ")");
    } catch (const std::exception& failure) {
        std::cerr << "toolkit_host_check: " << failure.what() << "\n";
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
