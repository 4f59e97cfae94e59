// A lamp change on the Linux backend against its floor, in turns: one lamp's new picture painted
// and shown on a shown stop-diagnosis window, against a bare client of its own that copies the
// same 1 225 pixels to the same window with XShmPutImage. Both wait for the server once a change
// (the component in its event loop's round trip, the bare client with XSync), as a shared-memory
// image may be written again only after the server has read it. That is the least work for the
// same pixels on the screen: the lamp's pixels ready made, one copy into the server, one round trip.
// And, for comparison, the lamp change against the whole window painted anew and shown.

#include "RepaintBench.h"
#include "FigureTable.h"
#include "LinuxPanelHost.h"
#include "Reported.h"

#include "platform/toolkit/Image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <benchmark/benchmark.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace linuxbench {

namespace {

std::string lampFile(bool lit) {
    return std::string(OSTREL_ASSETS_DIR) + "/Standard/OstrelHeader/OstrelHeader_Check_" +
           (lit ? "1_" : "0_") + "1280.gif";
}

// The window shown with every lamp dark, and no tick in the way of the measurement.
void showQuietPanel(LinuxPanelHost& host) {
    host.showUntilPainted();
    host.timer().setEnabled(false);
    host.settle();
}

// A client of its own with a shared-memory image of one lamp's size, putting it into a window.
class BareLampCopy {
  public:
    BareLampCopy(Window window, int x, int y, const platform::Picture& lit, const platform::Picture& dark)
        : m_window(window), m_x(x), m_y(y), m_width(lit.width()), m_height(lit.height()) {
        m_display = XOpenDisplay(nullptr);
        if (!m_display || !XShmQueryExtension(m_display))
            throw std::runtime_error("no MIT-SHM for the bare copy");
        const int screen = DefaultScreen(m_display);
        m_image =
            XShmCreateImage(m_display, DefaultVisual(m_display, screen), 24, ZPixmap, nullptr, &m_segment,
                            static_cast<unsigned>(m_width), static_cast<unsigned>(m_height));
        m_segment.shmid =
            shmget(IPC_PRIVATE, static_cast<size_t>(m_image->bytes_per_line) * m_height, IPC_CREAT | 0600);
        m_segment.shmaddr = m_image->data = static_cast<char*>(shmat(m_segment.shmid, nullptr, 0));
        m_segment.readOnly = False;
        XShmAttach(m_display, &m_segment);
        XSync(m_display, False);
        shmctl(m_segment.shmid, IPC_RMID, nullptr);
        m_gc = XCreateGC(m_display, m_window, 0, nullptr);
        m_lit = lit.pixels();
        m_dark = dark.pixels();
    }
    ~BareLampCopy() {
        XShmDetach(m_display, &m_segment);
        XFreeGC(m_display, m_gc);
        XDestroyImage(m_image);
        shmdt(m_segment.shmaddr);
        XCloseDisplay(m_display);
    }
    BareLampCopy(const BareLampCopy&) = delete;
    BareLampCopy& operator=(const BareLampCopy&) = delete;

    void change() {
        m_on = !m_on;
        const std::vector<uint32_t>& pixels = m_on ? m_lit : m_dark;
        for (int row = 0; row < m_height; ++row)
            std::memcpy(m_image->data + static_cast<size_t>(row) * m_image->bytes_per_line,
                        pixels.data() + static_cast<size_t>(row) * m_width, static_cast<size_t>(m_width) * 4);
        XShmPutImage(m_display, m_window, m_gc, m_image, 0, 0, m_x, m_y, static_cast<unsigned>(m_width),
                     static_cast<unsigned>(m_height), False);
        XSync(m_display, False);
    }
    long pixels() const { return static_cast<long>(m_width) * m_height; }

  private:
    Display* m_display{nullptr};
    Window m_window;
    int m_x;
    int m_y;
    int m_width;
    int m_height;
    XShmSegmentInfo m_segment{};
    XImage* m_image{nullptr};
    GC m_gc{};
    std::vector<uint32_t> m_lit;
    std::vector<uint32_t> m_dark;
    bool m_on{false};
};

void WholeWindowRepaint(benchmark::State& state) {
    reported(state, "WholeWindowRepaint", [&] {
        LinuxPanelHost host;
        showQuietPanel(host);
        const long paintedBefore = host.peer().paintedPixels();
        for (auto _ : state) {
            // As when the border style changes: the whole picture is drawn again. (An exposure
            // only shows the back buffer again.)
            host.peer().geometryChanged();
            host.x11.processPending();
        }
        state.counters["pixels"] =
            benchmark::Counter(static_cast<double>(host.peer().paintedPixels() - paintedBefore),
                               benchmark::Counter::kAvgIterations);
    });
}

void LampChange(benchmark::State& state) {
    reported(state, "LampChange", [&] {
        LinuxPanelHost host;
        showQuietPanel(host);
        platform::Image& lamp = host.window().controlAs<platform::Image>("Aktuell", 3);
        platform::PictureRef lit = host.pictureFiles.load(lampFile(true));
        platform::PictureRef dark = host.pictureFiles.load(lampFile(false));
        bool on = false;
        for (auto _ : state) {
            on = !on;
            lamp.setPicture(on ? lit : dark);
            host.x11.processPending();
        }
    });
}

} // namespace

bench::Paired lampChangeAgainstBareCopy() {
    LinuxPanelHost host;
    showQuietPanel(host);
    platform::Image& lamp = host.window().controlAs<platform::Image>("Aktuell", 3);
    platform::PictureRef lit = host.pictureFiles.load(lampFile(true));
    platform::PictureRef dark = host.pictureFiles.load(lampFile(false));
    const int x = static_cast<int>(std::lround(lamp.left() / host.x11.nativeTwipsPerPixelX()));
    const int y = static_cast<int>(std::lround(lamp.top() / host.x11.nativeTwipsPerPixelY()));
    BareLampCopy bare(static_cast<Window>(host.peer().handle()), x, y, *lit, *dark);
    bool on = false;
    long changes = 0;
    const long paintedBefore = host.peer().paintedPixels();
    const bench::Paired paired = bench::pairedRatio(bench::wallTimed([&] {
                                                        on = !on;
                                                        lamp.setPicture(on ? lit : dark);
                                                        host.x11.processPending();
                                                        ++changes;
                                                    }),
                                                    bench::wallTimed([&] { bare.change(); }));
    // Else the two sides did not copy the same pixels.
    if (host.peer().paintedPixels() - paintedBefore != changes * bare.pixels())
        throw std::runtime_error("a lamp change painted other than one lamp's pixels");
    return paired;
}

BENCHMARK(LampChange)->Apply(bench::repeated)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeWindowRepaint)->Apply(bench::repeated)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace linuxbench
