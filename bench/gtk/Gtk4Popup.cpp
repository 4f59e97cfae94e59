// The stop-diagnosis popup written the usual GTK 4 way, a peer beside the GTK 3 one and the same
// window: undecorated, topmost, never focused, 567 by 359 pixels as the component's at 1280, with a
// heading, two column headings, eight stop causes and sixteen lamps from the GIF files, and a
// 500 ms timer that reads both status words and sets the pictures of the lamps whose bit changed.
// GTK 4 has no calls for a window's place, for staying on top or for refusing the focus; on X11
// the program asks the window manager through Xlib, as a GTK 4 program has to. The renderer is
// GTK's own choice (GL where there is GL, as on Xvfb with Mesa's software renderer); --cairo asks
// for GTK's cairo renderer instead.
//
// Usage: popup_gtk4 ASSETS_FOLDER [--cairo] [--stay]
// Reports on descriptor 3, once the window is on the screen and its first frame drawn there:
// "<X window id> <CPU microseconds so far>\n". Ends then, or with --stay runs until a signal.

#include "PopupLayout.h"
#include "ReadySignal.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace popuplayout;

// As the GTK 3 peer's style; GTK 4 draws every widget's background itself.
constexpr const char* kStyle = R"(
window.popup { background-color: #c0c0c0;
  box-shadow: inset 2px 2px #ffffff, inset -2px -2px #808080, inset 1px 1px #dfdfdf, inset -1px -1px #404040; }
.client { background-color: #808080; }
.panel { background-color: #c0c0c0; }
label { font: bold 14pt "Lucida Sans Unicode"; color: #000000; }
label.heading { font: bold 18pt "Lucida Sans Unicode"; color: #ffffff; }
)";

struct Popup {
    std::string folder;
    bool stay{false};
    GMainLoop* loop{nullptr};
    GtkWidget* window{nullptr};
    std::array<std::array<GtkWidget*, kRows>, 2> lamps{};
    std::array<GdkTexture*, 2> pictures{}; // off and on, loaded when first needed
    std::array<int, 2> shownWords{-1, -1};
    std::array<int, 2> words{0, 0};
    unsigned long xid{0};
    bool exposed{false};
    bool reported{false};
};

GdkTexture* pictureFor(Popup& popup, bool on) {
    GdkTexture*& picture = popup.pictures[on ? 1 : 0];
    if (!picture) {
        const std::string file = popup.folder + "/" + lampFile(on);
        GError* error = nullptr;
        GdkPixbuf* decoded = gdk_pixbuf_new_from_file(file.c_str(), &error);
        if (!decoded) {
            std::fprintf(stderr, "popup_gtk4: %s\n", error->message);
            g_error_free(error);
            return nullptr;
        }
        picture = gdk_texture_new_for_pixbuf(decoded);
        g_object_unref(decoded);
    }
    return picture;
}

gboolean refreshLamps(gpointer data) {
    auto& popup = *static_cast<Popup*>(data);
    for (int column = 0; column < 2; ++column) {
        const int word = popup.words[column];
        const int shown = popup.shownWords[column];
        for (int row = 0; row < kRows; ++row) {
            const bool on = (word >> row) & 1;
            if (shown >= 0 && on == (((shown >> row) & 1) != 0)) continue;
            gtk_picture_set_paintable(GTK_PICTURE(popup.lamps[column][row]),
                                      GDK_PAINTABLE(pictureFor(popup, on)));
        }
        popup.shownWords[column] = word;
    }
    return G_SOURCE_CONTINUE;
}

GtkWidget* label(const char* text, int width, int height, float xalign, const char* styleClass) {
    GtkWidget* shown = gtk_label_new(text);
    gtk_widget_set_size_request(shown, width, height);
    gtk_label_set_xalign(GTK_LABEL(shown), xalign);
    gtk_label_set_yalign(GTK_LABEL(shown), 0.5f);
    if (styleClass) gtk_widget_add_css_class(shown, styleClass);
    return shown;
}

GtkWidget* buildPanel(Popup& popup) {
    GtkWidget* panel = gtk_fixed_new();
    gtk_widget_set_size_request(panel, kPanelWidth, kPanelHeight);
    gtk_widget_add_css_class(panel, "panel");
    gtk_widget_set_overflow(panel, GTK_OVERFLOW_HIDDEN);
    gtk_fixed_put(GTK_FIXED(panel), label(kHeading, kPanelWidth - 2, 28, 0, "heading"), 2, 2);
    for (int column = 0; column < 2; ++column)
        gtk_fixed_put(GTK_FIXED(panel), label(kColumns[column], kColumnWidth, 23, 0.5f, nullptr),
                      kColumnLeft[column], 30);
    for (int row = 0; row < kRows; ++row) {
        const int top = kRowTop + row * kRowHeight;
        gtk_fixed_put(GTK_FIXED(panel), label(kCauses[row], kCauseWidth, kRowHeight, 0, nullptr), kCauseLeft,
                      top);
        for (int column = 0; column < 2; ++column) {
            GtkWidget* lamp = gtk_picture_new();
            gtk_picture_set_can_shrink(GTK_PICTURE(lamp), FALSE);
            popup.lamps[column][row] = lamp;
            gtk_fixed_put(GTK_FIXED(panel), lamp, kLampLeft[column], top);
        }
    }
    return panel;
}

Display* xDisplayOf(GtkWidget* window) {
    return gdk_x11_display_get_xdisplay(gtk_widget_get_display(window));
}

// Topmost, never given the focus, at the component's place: what GDK sets on the window at its
// map is set again after it, so these go once the window is mapped.
void askWindowManager(Popup& popup) {
    Display* display = xDisplayOf(popup.window);
    const Window window = popup.xid;
    XWMHints* hints = XAllocWMHints();
    hints->flags = InputHint;
    hints->input = False;
    XSetWMHints(display, window, hints);
    XFree(hints);
    XEvent above{};
    above.xclient.type = ClientMessage;
    above.xclient.window = window;
    above.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    above.xclient.format = 32;
    above.xclient.data.l[0] = 1; // add
    above.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
    above.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &above);
    XMoveWindow(display, window, kLeft, kTop);
}

// The server sends Expose only to a viewable window: a frame drawn after it is on the screen.
gboolean noteExpose(GdkX11Display*, XEvent* event, gpointer data) {
    auto& popup = *static_cast<Popup*>(data);
    if (event->type == Expose && event->xexpose.window == popup.xid && !popup.exposed) {
        popup.exposed = true;
        gtk_widget_queue_draw(popup.window);
    }
    return FALSE;
}

void afterPaint(GdkFrameClock*, gpointer data) {
    auto& popup = *static_cast<Popup*>(data);
    if (!popup.exposed || popup.reported) return;
    popup.reported = true;
    gdk_display_sync(gtk_widget_get_display(popup.window));
    benchpeer::reportReady(popup.xid);
    if (!popup.stay) g_main_loop_quit(popup.loop);
}

void realized(GtkWidget* window, gpointer data) {
    auto& popup = *static_cast<Popup*>(data);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
    popup.xid = gdk_x11_surface_get_xid(surface);
    gdk_x11_surface_set_user_time(surface, 0); // a new window that asks for no focus
    g_signal_connect(gtk_widget_get_display(window), "xevent", G_CALLBACK(noteExpose), data);
    g_signal_connect(gdk_surface_get_frame_clock(surface), "after-paint", G_CALLBACK(afterPaint), data);
}

void mapped(GtkWidget*, gpointer data) {
    askWindowManager(*static_cast<Popup*>(data));
}

void buildWindow(Popup& popup) {
    g_object_set(gtk_settings_get_default(), "gtk-xft-antialias", 1, "gtk-xft-hinting", 1,
                 "gtk-xft-hintstyle", "hintslight", "gtk-xft-rgba", "none", nullptr);
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, kStyle, -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(style),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);

    popup.window = gtk_window_new();
    GtkWindow* window = GTK_WINDOW(popup.window);
    gtk_window_set_title(window, "CheckForm");
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    gtk_widget_add_css_class(popup.window, "popup");

    GtkWidget* client = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_add_css_class(client, "client");
    gtk_widget_set_margin_start(client, 3);
    gtk_widget_set_margin_end(client, 3);
    gtk_widget_set_margin_top(client, 3);
    gtk_widget_set_margin_bottom(client, 3);
    GtkWidget* panel = buildPanel(popup);
    gtk_widget_set_margin_start(panel, 3);
    gtk_widget_set_margin_end(panel, 4);
    gtk_widget_set_margin_top(panel, 3);
    gtk_widget_set_margin_bottom(panel, 4);
    gtk_box_append(GTK_BOX(client), panel);
    gtk_window_set_child(window, client);

    refreshLamps(&popup);
    g_timeout_add(500, refreshLamps, &popup);
    g_signal_connect(popup.window, "realize", G_CALLBACK(realized), &popup);
    g_signal_connect_after(popup.window, "map", G_CALLBACK(mapped), &popup);
    gtk_window_present(window);
}

} // namespace

int main(int argc, char** argv) {
    Popup popup;
    bool cairo = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stay") == 0) {
            popup.stay = true;
        } else if (std::strcmp(argv[i], "--cairo") == 0) {
            cairo = true;
        } else {
            argc = 0;
            break;
        }
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: popup_gtk4 ASSETS_FOLDER [--cairo] [--stay]\n");
        return 2;
    }
    if (cairo) g_setenv("GSK_RENDERER", "cairo", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    g_setenv("GTK_A11Y", "none", TRUE);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check()) {
        std::fprintf(stderr, "popup_gtk4: cannot open the display\n");
        return 1;
    }
    popup.folder = argv[1];
    popup.loop = g_main_loop_new(nullptr, FALSE);
    buildWindow(popup);
    g_main_loop_run(popup.loop);
    return 0;
}
