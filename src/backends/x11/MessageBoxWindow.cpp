/*
 * Builds, paints and ends a modal dialog with one OK button. The constructor measures the prompt
 * with Pango, and that one measurement fixes the window's size and the button's place for good.
 * handleEvent turns X events into flags, and paint redraws the whole picture whenever the button
 * changes or the window is exposed. The box never closes itself: confirmed() only reports, and the
 * window stands until the object is destroyed, which also hands the focus back.
 */
#include "backends/x11/MessageBoxWindow.h"

#include "backends/cairo/MessageBoxLayout.h"
#include "backends/cairo/TextOptions.h"
#include "backends/common/ConfirmAfter.h"
#include "backends/x11/BufferCopy.h"
#include "backends/x11/LinuxBackend.h"
#include "backends/x11/WindowManagerHints.h"
#include "backends/x11/X11Atoms.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <pango/pangocairo.h>

namespace platform {

namespace {

constexpr uint32_t kFace = 0xC0C0C0;

// Cairo takes each channel as 0 to 1, so 0x808080 becomes 128 / 255, about 0.502, three times.
void setColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFFu) / 255.0, ((rgb >> 8) & 0xFFu) / 255.0,
                         (rgb & 0xFFu) / 255.0);
}

void fill(cairo_t* cr, int x, int y, int width, int height, uint32_t rgb) {
    setColor(cr, rgb);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

// One ring of a 3D edge: light on top and left, dark on bottom and right.
void ring(cairo_t* cr, const PixelRect& r, uint32_t light, uint32_t dark) {
    // The light strips stop one pixel short, so the top right and bottom left corners are dark.
    // With a width of 10, the top strip covers columns 0 to 8 and the right one column 9.
    fill(cr, r.x, r.y, r.width - 1, 1, light);
    fill(cr, r.x, r.y, 1, r.height - 1, light);
    fill(cr, r.x, r.y + r.height - 1, r.width, 1, dark);
    fill(cr, r.x + r.width - 1, r.y, 1, r.height, dark);
}

PixelRect inset(const PixelRect& r, int by) {
    return {r.x + by, r.y + by, r.width - 2 * by, r.height - 2 * by};
}

// The layout keeps its own copy of the font description, which is why it can be freed here.
GObjectHandle<PangoLayout> makeLayout(PangoContext* context, const std::string& text) {
    GObjectHandle<PangoLayout> layout(pango_layout_new(context));
    PangoFontDescription* font = pango_font_description_from_string("Sans 9");
    pango_layout_set_font_description(layout.get(), font);
    pango_font_description_free(font);
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    return layout;
}

} // namespace

MessageBoxWindow::MessageBoxWindow(LinuxBackend& backend, std::string prompt, const std::string& title,
                                   unsigned long owner)
    : m_backend(backend), m_prompt(std::move(prompt)),
      m_text(createTextContext(backend.painter().dotsPerInch())) {
    Display* display = m_backend.display();
    int screen = m_backend.screen();
    const X11Atoms& atoms = m_backend.atoms();

    m_promptLayout = makeLayout(m_text.get(), m_prompt);
    // Pango counts in 1/PANGO_SCALE of a pixel. The width is only a limit for wrapping: a short
    // prompt still measures its own smaller width below.
    pango_layout_set_width(m_promptLayout.get(), MessageBoxLayout::kLongestLine * PANGO_SCALE);
    // A word longer than the line, such as a path, is broken inside rather than running past the
    // limit.
    pango_layout_set_wrap(m_promptLayout.get(), PANGO_WRAP_WORD_CHAR);
    m_buttonLayout = makeLayout(m_text.get(), "OK");
    int textWidth = 0;
    int textHeight = 0;
    pango_layout_get_pixel_size(m_promptLayout.get(), &textWidth, &textHeight);
    MessageBoxLayout layout(textWidth, textHeight);
    m_width = layout.width();
    m_height = layout.height();
    m_button = layout.button();
    // Centred on the whole X screen: 1920 pixels and a box of 300 give x = 810.
    int x = (DisplayWidth(display, screen) - m_width) / 2;
    int y = (DisplayHeight(display, screen) - m_height) / 2;

    XSetWindowAttributes attributes{};
    // Without a background the server doesn't clear exposed areas first, so nothing flashes before
    // paint covers them.
    attributes.background_pixmap = None;
    attributes.event_mask =
        ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | KeyPressMask;
    m_window = XCreateWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(m_width),
                             static_cast<unsigned>(m_height), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWBackPixmap | CWEventMask, &attributes);

    // From here to XMapRaised the order matters: window managers read these properties when the
    // window is mapped.
    describeWindow(display, m_window, atoms, title, true);
    if (owner != None) XSetTransientForHint(display, m_window, owner);
    Atom type = atoms.netWmWindowTypeDialog;
    XChangeProperty(display, m_window, atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // Writing the state directly works only before mapping; a mapped window has to ask through a
    // message to the root window.
    Atom states[2] = {atoms.netWmStateModal, atoms.netWmStateAbove};
    XChangeProperty(display, m_window, atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(states), 2);

    holdSizeAndPlace(display, m_window, x, y, m_width, m_height, false);

    // Read before mapping, so that it names the window that had the focus before the box appeared.
    int revert = 0;
    Window focus = None;
    XGetInputFocus(display, &focus, &revert);
    m_previousFocus = focus;

    m_gc = XCreateGC(display, m_window, 0, nullptr);
    XMapRaised(display, m_window);
    XFlush(display);
    if (auto after = confirmAfterFromEnvironment()) m_confirmBy = std::chrono::steady_clock::now() + *after;
}

MessageBoxWindow::~MessageBoxWindow() {
    Display* display = m_backend.display();
    Window focus = None;
    int revert = 0;
    // Asked afresh, because the operator may have switched to another window meanwhile, and that
    // one keeps the focus.
    XGetInputFocus(display, &focus, &revert);
    // The focus goes back where it was, as long as that window is still there (an error otherwise,
    // which the backend's error handler lets pass).
    if (focus == m_window && m_previousFocus != None && m_previousFocus != PointerRoot)
        XSetInputFocus(display, m_previousFocus, RevertToPointerRoot, CurrentTime);
    XFreeGC(display, m_gc);
    // Destroyed after the focus has moved; otherwise the server would hand the focus to the parent
    // by itself.
    XDestroyWindow(display, m_window);
    XFlush(display);
}

bool MessageBoxWindow::confirmed() const {
    // The deadline is compared at each call and sets no flag, so the caller must ask again once it
    // has passed.
    return m_confirmed || (m_confirmBy && std::chrono::steady_clock::now() >= *m_confirmBy);
}

void MessageBoxWindow::handleEvent(XEvent& event) {
    switch (event.type) {
    case Expose:
        // More Expose events of the same series follow; paint draws everything, so the last one is
        // enough.
        if (event.xexpose.count > 0) break;
        // The window manager does not give a dialog the focus; it is viewable now, so take it.
        if (!m_focusTaken) {
            XSetInputFocus(m_backend.display(), m_window, RevertToParent, CurrentTime);
            // Once only, so that uncovering the box later doesn't pull the focus away from another
            // window.
            m_focusTaken = true;
        }
        paint();
        break;
    case ButtonPress:
        if (event.xbutton.button == Button1 && m_button.contains(event.xbutton.x, event.xbutton.y)) {
            m_pressed = true;
            paint();
        }
        break;
    case ButtonRelease:
        // A release counts only after a press that began on the button.
        if (event.xbutton.button != Button1 || !m_pressed) break;
        m_pressed = false;
        // Releasing outside the button cancels the click; X reports the release to this window
        // even there.
        if (m_button.contains(event.xbutton.x, event.xbutton.y)) m_confirmed = true;
        paint();
        break;
    case KeyPress: {
        // Index 0 is the key's symbol without modifiers, so Shift+Enter counts as Enter.
        KeySym key = XLookupKeysym(&event.xkey, 0);
        if (key == XK_Return || key == XK_KP_Enter || key == XK_Escape || key == XK_space) m_confirmed = true;
        break;
    }
    case ClientMessage:
        if (static_cast<Atom>(event.xclient.data.l[0]) == m_backend.atoms().wmDeleteWindow)
            m_confirmed = true;
        break;
    default:
        break;
    }
}

void MessageBoxWindow::paint() {
    // Drawn in memory and copied, like the program's windows.
    SurfaceHandle buffer(cairo_image_surface_create(CAIRO_FORMAT_RGB24, m_width, m_height));
    CairoHandle cr(cairo_create(buffer.get()));
    // Must cover the whole buffer, which starts out black.
    fill(cr.get(), 0, 0, m_width, m_height, kFace);

    setColor(cr.get(), 0x000000);
    pango_cairo_update_context(cr.get(), m_text.get());
    // The layout caches its measurements and must be told that its context was updated.
    pango_layout_context_changed(m_promptLayout.get());
    cairo_move_to(cr.get(), MessageBoxLayout::kMargin, MessageBoxLayout::kMargin);
    pango_cairo_show_layout(cr.get(), m_promptLayout.get());

    // The default button: a black rim around a raised (or, while held, sunken) face.
    PixelRect button = m_button;
    ring(cr.get(), button, 0x000000, 0x000000);
    // One pixel in on each side, which leaves the black rim visible.
    PixelRect face = inset(button, 1);
    fill(cr.get(), face.x, face.y, face.width, face.height, kFace);
    if (m_pressed) {
        ring(cr.get(), face, 0x808080, 0x808080);
    } else {
        ring(cr.get(), face, 0xFFFFFF, 0x404040);
        ring(cr.get(), inset(face, 1), 0xDFDFDF, 0x808080);
    }
    int labelWidth = 0;
    int labelHeight = 0;
    pango_layout_context_changed(m_buttonLayout.get());
    pango_layout_get_pixel_size(m_buttonLayout.get(), &labelWidth, &labelHeight);
    // The label moves one pixel right and down with the sunken face.
    int shift = m_pressed ? 1 : 0;
    setColor(cr.get(), 0x000000);
    cairo_move_to(cr.get(), button.x + (button.width - labelWidth) / 2 + shift,
                  button.y + (button.height - labelHeight) / 2 + shift);
    pango_cairo_show_layout(cr.get(), m_buttonLayout.get());
    // Drawing ends here, and the flush then makes the pixels in memory complete before they are
    // copied.
    cr.reset();

    cairo_surface_flush(buffer.get());
    copyBufferToWindow(m_backend.display(), m_backend.screen(), m_window, m_gc, buffer.get(),
                       {0, 0, m_width, m_height});
}

} // namespace platform
