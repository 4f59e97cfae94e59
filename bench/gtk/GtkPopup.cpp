// The stop-diagnosis popup written the usual GTK 3 way, as the peer the component's window is
// measured against: an undecorated, topmost window that takes no focus, 567 by 359 pixels as the
// component's at 1280, with a heading, two column headings, eight stop causes and sixteen lamps
// from the GIF files, and a 500 ms timer that reads both status words and sets the pictures of
// the lamps whose bit changed. The words stay 0: the peer has no controller, and its idle work
// is the component's when nothing changes.
//
// Usage: popup_gtk ASSETS_FOLDER [--stay]
// Reports on descriptor 3, once the window is on the screen and its first frame drawn there:
// "<X window id> <CPU microseconds so far>\n". Ends then, or with --stay runs until a signal.

#include "PopupLayout.h"
#include "ReadySignal.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace popuplayout;

// The raised dialog frame as two inset shadows over the face (the later one is drawn on top), the
// grey ring around the panel and the panel; the fonts of the component's labels at 1280.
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
    GtkWidget* window{nullptr};
    std::array<std::array<GtkWidget*, kRows>, 2> lamps{};
    std::array<GdkPixbuf*, 2> pictures{}; // off and on, loaded when first needed
    std::array<int, 2> shownWords{-1, -1};
    std::array<int, 2> words{0, 0};
    bool exposed{false};
    bool reported{false};
};

GdkPixbuf* pictureFor(Popup& popup, bool on) {
    GdkPixbuf*& picture = popup.pictures[on ? 1 : 0];
    if (!picture) {
        std::string file = popup.folder + "/" + lampFile(on);
        GError* error = nullptr;
        picture = gdk_pixbuf_new_from_file(file.c_str(), &error);
        if (!picture) {
            std::fprintf(stderr, "popup_gtk: %s\n", error->message);
            g_error_free(error);
        }
    }
    return picture;
}

// What the component's timer does: both words read, only lamps whose bit changed get a picture.
gboolean refreshLamps(gpointer data) {
    auto& popup = *static_cast<Popup*>(data);
    for (int column = 0; column < 2; ++column) {
        int word = popup.words[column];
        int shown = popup.shownWords[column];
        for (int row = 0; row < kRows; ++row) {
            bool on = (word >> row) & 1;
            if (shown >= 0 && on == (((shown >> row) & 1) != 0)) continue;
            gtk_image_set_from_pixbuf(GTK_IMAGE(popup.lamps[column][row]), pictureFor(popup, on));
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
    if (styleClass) gtk_style_context_add_class(gtk_widget_get_style_context(shown), styleClass);
    return shown;
}

GtkWidget* buildPanel(Popup& popup) {
    GtkWidget* panel = gtk_fixed_new();
    gtk_widget_set_size_request(panel, kPanelWidth, kPanelHeight);
    gtk_style_context_add_class(gtk_widget_get_style_context(panel), "panel");
    // The heading is wider than the panel and cut at its edge: only what shows is laid out.
    gtk_fixed_put(GTK_FIXED(panel), label(kHeading, kPanelWidth - 2, 28, 0, "heading"), 2, 2);
    for (int column = 0; column < 2; ++column)
        gtk_fixed_put(GTK_FIXED(panel), label(kColumns[column], kColumnWidth, 23, 0.5f, nullptr),
                      kColumnLeft[column], 30);
    for (int row = 0; row < kRows; ++row) {
        int top = kRowTop + row * kRowHeight;
        gtk_fixed_put(GTK_FIXED(panel), label(kCauses[row], kCauseWidth, kRowHeight, 0, nullptr), kCauseLeft,
                      top);
        for (int column = 0; column < 2; ++column) {
            GtkWidget* lamp = gtk_image_new();
            popup.lamps[column][row] = lamp;
            gtk_fixed_put(GTK_FIXED(panel), lamp, kLampLeft[column], top);
        }
    }
    return panel;
}

// A GtkFixed draws no background of its own: the style's is drawn under its children.
gboolean drawBackground(GtkWidget* widget, cairo_t* cr, gpointer) {
    gtk_render_background(gtk_widget_get_style_context(widget), cr, 0, 0,
                          gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return FALSE;
}

// The server sends Expose only to a viewable window: a frame drawn after it is on the screen. GDK
// may take a frame drawn between MapNotify and the first Expose as shown and draw none after it,
// so the exposed part is asked for again; where GDK asks too, that is still one frame.
GdkFilterReturn noteExpose(GdkXEvent* native, GdkEvent*, gpointer data) {
    auto& popup = *static_cast<Popup*>(data);
    auto* event = static_cast<XEvent*>(native);
    GdkWindow* shown = gtk_widget_get_window(popup.window);
    if (event->type != Expose || event->xexpose.window != gdk_x11_window_get_xid(shown))
        return GDK_FILTER_CONTINUE;
    popup.exposed = true;
    GdkRectangle exposed{event->xexpose.x, event->xexpose.y, event->xexpose.width, event->xexpose.height};
    gdk_window_invalidate_rect(shown, &exposed, TRUE);
    return GDK_FILTER_CONTINUE;
}

void afterPaint(GdkFrameClock*, gpointer data) {
    auto& popup = *static_cast<Popup*>(data);
    if (!popup.exposed || popup.reported) return;
    popup.reported = true;
    GdkWindow* shown = gtk_widget_get_window(popup.window);
    gdk_display_sync(gdk_window_get_display(shown));
    benchpeer::reportReady(gdk_x11_window_get_xid(shown));
    if (!popup.stay) gtk_main_quit();
}

void realized(GtkWidget* window, gpointer data) {
    GdkWindow* shown = gtk_widget_get_window(window);
    gdk_window_add_filter(shown, noteExpose, data);
    g_signal_connect(gdk_window_get_frame_clock(shown), "after-paint", G_CALLBACK(afterPaint), data);
}

void buildWindow(Popup& popup) {
    // Text drawn as the component draws it: grey antialiasing, slight hinting.
    g_object_set(gtk_settings_get_default(), "gtk-xft-antialias", 1, "gtk-xft-hinting", 1,
                 "gtk-xft-hintstyle", "hintslight", "gtk-xft-rgba", "none", nullptr);
    GtkCssProvider* style = gtk_css_provider_new();
    gtk_css_provider_load_from_data(style, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(style),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(style);

    popup.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(popup.window);
    gtk_window_set_title(window, "CheckForm");
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, FALSE);
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_accept_focus(window, FALSE);
    gtk_window_set_focus_on_map(window, FALSE);
    gtk_window_move(window, kLeft, kTop);
    gtk_style_context_add_class(gtk_widget_get_style_context(popup.window), "popup");

    GtkWidget* client = gtk_event_box_new();
    gtk_style_context_add_class(gtk_widget_get_style_context(client), "client");
    gtk_widget_set_margin_start(client, 3);
    gtk_widget_set_margin_end(client, 3);
    gtk_widget_set_margin_top(client, 3);
    gtk_widget_set_margin_bottom(client, 3);
    GtkWidget* panel = buildPanel(popup);
    gtk_widget_set_margin_start(panel, 3);
    gtk_widget_set_margin_end(panel, 4);
    gtk_widget_set_margin_top(panel, 3);
    gtk_widget_set_margin_bottom(panel, 4);
    g_signal_connect(panel, "draw", G_CALLBACK(drawBackground), nullptr);
    gtk_container_add(GTK_CONTAINER(client), panel);
    gtk_container_add(GTK_CONTAINER(popup.window), client);

    refreshLamps(&popup);
    g_timeout_add(500, refreshLamps, &popup);
    g_signal_connect(popup.window, "realize", G_CALLBACK(realized), &popup);
    gtk_widget_show_all(popup.window);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 3 && std::strcmp(argv[2], "--stay") != 0) || argc > 3) {
        std::fprintf(stderr, "usage: %s ASSETS_FOLDER [--stay]\n", argv[0]);
        return 2;
    }
    // The component offers nothing to an accessibility bus, so the peer does not either; where a
    // session bus runs, GTK would otherwise connect to it at start-up.
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "popup_gtk: cannot open the display\n");
        return 1;
    }
    Popup popup;
    popup.folder = argv[1];
    popup.stay = argc == 3;
    buildWindow(popup);
    gtk_main();
    return 0;
}
