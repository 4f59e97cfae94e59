// A GTK 4 operator panel that embeds the stop-diagnosis window: a full-screen panel with a clock,
// on X11 or on Wayland, whichever GDK runs on. At a simulated stop of machine 2 it calls ShowMe and
// Werte with the fault arrow at (900, 700), lets the window follow the status words on the
// component's own timer through GLib's loop, and calls CloseMe when the machine runs again.
//   gtk-host [--assets DIR] [--seconds N | --until-input] [--clock MS] [--without-component]
// --until-input: the machine runs again when a line (or the end) comes on standard input.
// --without-component: the same panel and stop, without the component (what GTK alone costs).
// Exits 0 when the component reported no failure, 1 when it did or the panel could not run.

#include "adapters/glib/GLibLoopSource.h"
#include "adapters/glib/GLibNestedLoop.h"
#include "backends/wayland/WaylandBackend.h"
#include "backends/x11/LinuxBackend.h"
#include "component/CCheck.h"
#include "component/LoadedLibrary.h"
#include "display/MGlobal.h"
#include "platform/kit/HmiKit.h"
#include "platform/picture/CachedPictureLoader.h"
#include "platform/runtime/Failure.h"
#include "platform/services/Host.h"
#include "window/StatusVariable.h"

#include <gdk/wayland/gdkwayland.h>
#include <gdk/x11/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

struct Options {
    std::string assets = PANEL_ASSETS;
    int seconds = 5;
    bool untilInput = false;
    int clockMilliseconds = 1000;
    bool withComponent = true;
};

// What the component asks its host for: the backend, the kit's services, the variables, the texts.
class PanelHost : public platform::Host {
  public:
    PanelHost(platform::Backend& screen, const std::string& assets)
        : kit(assets, lampPictures), m_screen(screen) {
        kit.registerServices(components);
    }
    platform::Backend& backend() override { return m_screen; }
    platform::PictureSource& pictures() override { return lampPictures; }
    platform::ComponentRegistry& registry() override { return components; }
    std::shared_ptr<platform::VariableService> variableService() override { return kit.variables(); }
    const platform::LanguageDatabase& language() override { return kit.language(); }

    platform::ComponentRegistry components;
    platform::CachedPictureLoader lampPictures; // GIF files, each read as the kit checked it
    platform::HmiKit kit;

  private:
    platform::Backend& m_screen;
};

// The component on the panel's window system: the backend, and GLib's loop running it.
struct Component {
    std::unique_ptr<platform::LinuxBackend> x11;
    std::unique_ptr<platform::WaylandBackend> wayland;
    platform::GLibNestedLoop nested;
    std::unique_ptr<platform::GLibLoopSource> source;
    std::unique_ptr<PanelHost> host;
    std::unique_ptr<ostrel::LoadedLibrary> library;
    std::shared_ptr<platform::Dispatchable> check;

    ~Component() {
        // The library before the backend it shows on, the backend before GDK's connection.
        check.reset();
        library.reset();
        source.reset();
    }
};

struct Panel {
    Options options;
    GMainLoop* loop{nullptr};
    GtkWidget* window{nullptr};
    GtkWidget* clock{nullptr};
    long ticks{0};
    std::unique_ptr<Component> component;
    std::string boxTold; // the box last told of
    int status{0};
    guint input{0};
};

void setWords(PanelHost& host, int32_t aktuell, int32_t ausloeser) {
    host.kit.store().set(ostrel::StatusVariable("2", ostrel::kSpalteAktuell), aktuell);
    host.kit.store().set(ostrel::StatusVariable("2", ostrel::kSpalteAusloeser), ausloeser);
}

// Made once the panel's window exists on the screen: its X window or its Wayland surface is named.
std::unique_ptr<Component> loadComponent(Panel& panel) {
    auto component = std::make_unique<Component>();
    GdkDisplay* display = gtk_widget_get_display(panel.window);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(panel.window));
    platform::Backend* screen = nullptr;
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        component->wayland = std::make_unique<platform::WaylandBackend>(
            gdk_wayland_display_get_wl_display(display), gdk_wayland_surface_get_wl_surface(surface));
        component->wayland->setNestedLoop(&component->nested);
        component->source = std::make_unique<platform::GLibLoopSource>(component->wayland->loopSource());
        screen = component->wayland.get();
    } else if (GDK_IS_X11_DISPLAY(display)) {
        // Its own connection, to the X server GDK uses; the popup belongs to the panel's window, so the
        // window manager keeps it above the full-screen panel.
        component->x11 = std::make_unique<platform::LinuxBackend>(gdk_display_get_name(display));
        component->x11->setHostWindow(gdk_x11_surface_get_xid(surface));
        component->x11->setApplicationTitle("gtk-host");
        component->x11->setNestedLoop(&component->nested);
        component->source = std::make_unique<platform::GLibLoopSource>(component->x11->loopSource());
        screen = component->x11.get();
    } else {
        throw std::runtime_error("GDK runs neither on X11 nor on Wayland: the stop window needs one of them");
    }
    component->host = std::make_unique<PanelHost>(*screen, panel.options.assets);
    PanelHost& host = *component->host;
    host.kit.store().set(ostrel::kAufloesungVariable, int32_t(1280));
    host.kit.store().set(ostrel::kArabischVariable, int32_t(0));
    try {
        host.kit.language().loadFile(platform::languageFilePath(panel.options.assets, "en"));
    } catch (const platform::Failure& failure) {
        std::cerr << "gtk-host: no English texts (" << failure.description() << ")\n";
    }
    component->library = std::make_unique<ostrel::LoadedLibrary>(host);
    ostrel::registerCCheck(host.components, *component->library);
    component->check = host.components.create(ostrel::kCCheckProgId);
    return component;
}

// Says where a new box's OK button is, for the operator's trainer (and the tests).
void tellOpenMessageBox(Panel& panel) {
    const Component& component = *panel.component;
    std::string where;
    if (component.x11) {
        if (auto box = component.x11->openMessageBox())
            where = "window " + std::to_string(box->window) + ", OK at " +
                    std::to_string(box->okButton.x + box->okButton.width / 2) + "," +
                    std::to_string(box->okButton.y + box->okButton.height / 2);
    } else if (component.wayland) {
        if (auto button = component.wayland->openMessageBoxButton())
            where = "OK at " + std::to_string(button->x + button->width / 2) + "," +
                    std::to_string(button->y + button->height / 2);
    }
    if (!where.empty() && where != panel.boxTold)
        std::cout << "gtk-host: a message box waits (" << where << "); the panel's clock goes on\n";
    panel.boxTold = where;
}

gboolean tick(gpointer data) {
    Panel& panel = *static_cast<Panel*>(data);
    ++panel.ticks;
    GDateTime* now = g_date_time_new_now_local();
    gchar* time = g_date_time_format(now, "%H:%M:%S");
    const std::string text = std::string(time) + "   tick " + std::to_string(panel.ticks);
    gtk_label_set_text(GTK_LABEL(panel.clock), text.c_str());
    g_free(time);
    g_date_time_unref(now);
    if (panel.component) tellOpenMessageBox(panel);
    return G_SOURCE_CONTINUE;
}

gboolean quitLoop(gpointer data) {
    g_main_loop_quit(static_cast<Panel*>(data)->loop);
    return G_SOURCE_REMOVE;
}

gboolean machineRuns(gpointer data) {
    Panel& panel = *static_cast<Panel*>(data);
    if (panel.component) {
        platform::callByName(*panel.component->check, "CloseMe", {});
        for (const platform::ErrorReport& report : panel.component->host->kit.reports())
            std::cerr << "gtk-host: the component reported " << report.procedure << ": " << report.description
                      << " (" << report.number << ")\n";
        panel.status = panel.component->host->kit.reports().empty() ? 0 : 1;
    }
    std::cout << "gtk-host: the machine runs again, the stop window is closed\n";
    // A moment for the window to go before the panel ends.
    g_timeout_add(200, quitLoop, &panel);
    return G_SOURCE_REMOVE;
}

gboolean inputCame(gint, GIOCondition, gpointer data) {
    static_cast<Panel*>(data)->input = 0;
    machineRuns(data);
    return G_SOURCE_REMOVE;
}

// The popup never takes the focus: asked once the window manager has had its say.
gboolean focusAfter(gpointer data) {
    Panel& panel = *static_cast<Panel*>(data);
    std::cout << (gtk_window_is_active(GTK_WINDOW(panel.window)) ? "yes" : "no") << " after\n";
    if (panel.options.untilInput)
        panel.input = g_unix_fd_add(STDIN_FILENO, GIOCondition(G_IO_IN | G_IO_HUP), inputCame, &panel);
    else
        g_timeout_add(static_cast<guint>(panel.options.seconds) * 1000, machineRuns, &panel);
    return G_SOURCE_REMOVE;
}

gboolean machineStops(gpointer data) {
    Panel& panel = *static_cast<Panel*>(data);
    const bool activeBefore = gtk_window_is_active(GTK_WINDOW(panel.window));
    if (panel.options.withComponent) {
        try {
            panel.component = loadComponent(panel);
        } catch (const std::exception& failure) {
            std::cerr << "gtk-host: " << failure.what() << "\n";
            panel.status = 1;
            g_main_loop_quit(panel.loop);
            return G_SOURCE_REMOVE;
        }
        setWords(*panel.component->host, 0b0000'0101, 0b0000'0100);
        std::array<platform::Variant, 5> stop{int32_t(900), int32_t(700), int32_t(12), int32_t(2), "2"};
        const long ticksBefore = panel.ticks;
        const auto called = std::chrono::steady_clock::now();
        platform::callByName(*panel.component->check, "ShowMe", stop);
        platform::callByName(*panel.component->check, "Werte", stop);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - called);
        std::cout << "gtk-host: ShowMe and Werte returned after " << took.count()
                  << " ms; the panel's clock ticked " << panel.ticks - ticksBefore << " times meanwhile\n";
    }
    std::cout << "gtk-host: machine 2 stands, the stop window is shown; the panel has the keyboard focus: "
              << (activeBefore ? "yes" : "no") << " before, ";
    g_timeout_add(300, focusAfter, &panel);
    return G_SOURCE_REMOVE;
}

gboolean keyPressed(GtkEventControllerKey*, guint keyval, guint, GdkModifierType, gpointer) {
    std::cout << "gtk-host: key " << (gdk_keyval_name(keyval) ? gdk_keyval_name(keyval) : "?") << "\n";
    return TRUE;
}

int usage() {
    std::cerr << "usage: gtk-host [--assets DIR] [--seconds N | --until-input] [--clock MS] "
                 "[--without-component]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::cout << std::unitbuf;
    Panel panel;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--assets" && hasValue)
            panel.options.assets = argv[++i];
        else if (argument == "--seconds" && hasValue)
            panel.options.seconds = std::atoi(argv[++i]);
        else if (argument == "--until-input")
            panel.options.untilInput = true;
        else if (argument == "--clock" && hasValue)
            panel.options.clockMilliseconds = std::max(10, std::atoi(argv[++i]));
        else if (argument == "--without-component")
            panel.options.withComponent = false;
        else
            return usage();
    }
    gtk_init();
    panel.loop = g_main_loop_new(nullptr, FALSE);
    panel.window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(panel.window), "gtk-host");
    panel.clock = gtk_label_new("");
    gtk_widget_set_halign(panel.clock, GTK_ALIGN_START);
    gtk_widget_set_valign(panel.clock, GTK_ALIGN_START);
    gtk_window_set_child(GTK_WINDOW(panel.window), panel.clock);
    GtkEventController* keys = gtk_event_controller_key_new();
    g_signal_connect(keys, "key-pressed", G_CALLBACK(keyPressed), nullptr);
    gtk_widget_add_controller(panel.window, keys);
    g_signal_connect_swapped(panel.window, "close-request", G_CALLBACK(quitLoop), &panel);
    gtk_window_fullscreen(GTK_WINDOW(panel.window));
    gtk_window_present(GTK_WINDOW(panel.window));
    g_timeout_add(static_cast<guint>(panel.options.clockMilliseconds), tick, &panel);
    // The stop comes once the panel is on the screen, as it would on a running panel.
    g_timeout_add(500, machineStops, &panel);

    g_main_loop_run(panel.loop);
    if (panel.input) g_source_remove(panel.input);
    panel.component.reset();
    gtk_window_destroy(GTK_WINDOW(panel.window));
    g_main_loop_unref(panel.loop);
    return panel.status;
}
