/*
 * Keeps one native window in step with a Form and reports what happens to that window back to it.
 * Model changes come in through the ...Changed methods; window messages come in through
 * windowProc, which finds the object in the window's user data and passes them to handleMessage.
 * While m_state.applying is raised, positionChanged drops the echo of the model's own changes,
 * whereas setWindowPos does not raise it, so its result reaches the model. The Form and Timer
 * pointers are borrowed and must stay valid as long as the window uses them.
 */
#include "backends/win32/Win32Window.h"

#include "backends/win32/Win32Backend.h"
#include "platform/controls/KitLabel.h"
#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/FormGeometry.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PictureBox.h"
#include "platform/toolkit/Timer.h"
#include "platform/utf16/Utf16.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kPointsPerInch = 72;

DWORD frameStyle(int16_t borderStyle) {
    return borderStyle == Form::kBorderNone ? 0 : WS_DLGFRAME;
}

FormGeometry geometryOf(Form& form) {
    return FormGeometry(form, {form.nativeTwipsPerPixelX(), form.nativeTwipsPerPixelY()});
}

// A set top bit marks a system colour with its index in the low byte: 0x8000000F asks GetSysColor
// for index 15. Other values are taken as COLORREF, red in the lowest byte.
COLORREF colorOf(uint32_t color) {
    if (color & 0x80000000u) return GetSysColor(static_cast<int>(color & 0xFF));
    return static_cast<COLORREF>(color & 0x00FFFFFF);
}

// Hiding a container hides what is inside it, although the children's own flags stay as they are,
// so the whole parent chain is checked.
bool shown(const Control& control) {
    for (const Control* c = &control; c; c = c->parent())
        if (!c->visible()) return false;
    return true;
}

void fill(HDC dc, const RECT& area, uint32_t color) {
    HBRUSH brush = CreateSolidBrush(colorOf(color));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
}

// v / 3 horizontal (0 left, 1 right, 2 centre), v % 3 vertical; 3, 4, 5 read right to left.
void drawLabel(HDC dc, const RECT& area, const KitLabel& label) {
    fill(dc, area, label.backColor());
    FontChoice choice = fontForClass(label.fontClass(), label.font());
    int perInch = GetDeviceCaps(dc, LOGPIXELSY);
    std::wstring family = toUtf16(choice.family);
    // A negative height asks for the character height without internal leading: 9 points at 96
    // pixels per inch give 9 * 96 / 72 = 12, passed as -12.
    HFONT font = CreateFontW(
        -static_cast<int>(std::lround(choice.points * static_cast<float>(perInch) / kPointsPerInch)), 0, 0, 0,
        choice.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, family.c_str());
    HGDIOBJ previous = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colorOf(label.foreColor()));

    // Clamped so that alignment / 3 stays within the three table entries. For example 7 gives 7 /
    // 3 = 2, centred, and 7 % 3 = 1, halfway down.
    int alignment = std::clamp<int>(label.alignment(), 0, 8);
    UINT format = DT_WORDBREAK | DT_NOPREFIX;
    static constexpr UINT horizontal[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    format |= horizontal[alignment / 3];
    if (alignment >= 3 && alignment <= 5) format |= DT_RTLREADING;

    std::wstring text = toUtf16(label.caption());
    // DrawTextW aligns vertically only for single lines, so wrapped text is measured first and
    // then moved down. With an area 40 high and text 16 high, 24 are free: the top moves by 12 for
    // the middle, by 24 for the bottom. Text taller than the area starts at the top.
    RECT measured = area;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    int free = (area.bottom - area.top) - (measured.bottom - measured.top);
    RECT placed = area;
    if (free > 0 && alignment % 3 == 1) placed.top += free / 2;
    if (free > 0 && alignment % 3 == 2) placed.top += free;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &placed, format);

    SelectObject(dc, previous);
    DeleteObject(font);
}

// Unstretched at its place; pixels the picture leaves transparent keep what is below.
void drawPicture(uint32_t* surface, int width, const RECT& clip, int left, int top, const Picture& picture) {
    // Pixels are written straight into memory, where the DC's clip region has no effect, so the
    // clip is tested here. It must lie within the surface, as it also keeps the index in bounds
    // when the picture reaches past an edge.
    const auto& pixels = picture.pixels();
    for (int y = 0; y < picture.height(); ++y) {
        int row = top + y;
        if (row < clip.top || row >= clip.bottom) continue;
        for (int x = 0; x < picture.width(); ++x) {
            int column = left + x;
            if (column < clip.left || column >= clip.right) continue;
            uint32_t pixel = pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width()) +
                                    static_cast<size_t>(x)];
            if ((pixel >> 24) < 0x80) continue;
            surface[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
                pixel & 0x00FFFFFF;
        }
    }
}

// Shift with Alt gives 1 + 4 = 5. Mouse messages carry no flag for Alt, hence the key state query.
int16_t shiftMask(WPARAM keys) {
    int16_t mask = 0;
    if (keys & MK_SHIFT) mask |= 1;
    if (keys & MK_CONTROL) mask |= 2;
    if (GetKeyState(VK_MENU) < 0) mask |= 4;
    return mask;
}

// Left with middle gives 1 + 4 = 5. On a button-up message the released button is already missing
// from the keys, which mouseMessage relies on.
int16_t buttonMask(WPARAM keys) {
    int16_t mask = 0;
    if (keys & MK_LBUTTON) mask |= 1;
    if (keys & MK_RBUTTON) mask |= 2;
    if (keys & MK_MBUTTON) mask |= 4;
    return mask;
}

} // namespace

// The form pointer is set first because CreateWindowExW sends messages before it returns, and they
// already reach handleMessage. `this` travels along as the creation parameter for WM_NCCREATE to
// pick up.
Win32Window::Win32Window(Win32Backend& backend, Form& form) {
    m_state.form = &form;
    const FormGeometry geometry = geometryOf(form);
    std::wstring title = toUtf16(form.className());
    ++m_state.applying;
    HWND window = CreateWindowExW(0, Win32Backend::kWindowClass, title.c_str(),
                                  WS_POPUP | frameStyle(form.borderStyle()), form.pixelLeft(),
                                  form.pixelTop(), geometry.windowWidth(), geometry.windowHeight(), nullptr,
                                  nullptr, backend.module(), this);
    --m_state.applying;
    if (!window) throw Failure(kCantCreateObject, "The window cannot be created");
}

// Clearing the user data first sends the messages DestroyWindow still causes to DefWindowProcW
// instead of to an object being destroyed. The ids are those timerChanged hands out, 1 up to the
// list's size.
Win32Window::~Win32Window() {
    HWND window = m_state.window;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    for (size_t i = 0; i < m_state.timers.size(); ++i)
        KillTimer(window, i + 1);
    DestroyWindow(window);
}

// WM_NCCREATE also stores the handle, since CreateWindowExW has not returned it yet. Messages
// before it, or after the destructor cleared the user data, find null and get the default
// handling.
LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->m_state.window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT Win32Window::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = m_state.window;
    switch (message) {
    case WM_WINDOWPOSCHANGED:
        // Handled here instead of through WM_MOVE and WM_SIZE: one message with the outer rectangle.
        positionChanged(*reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT painting;
        HDC dc = BeginPaint(window, &painting);
        paint(dc);
        EndPaint(window, &painting);
        return 0;
    }
    case WM_PRINTCLIENT:
        paint(reinterpret_cast<HDC>(wParam));
        return 0;
    // Claims the background as erased: paint covers the whole client area, and a separate erase
    // would flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // the host keeps the focus
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        mouseMessage(message, wParam, lParam);
        return 0;
    // This window's own ReleaseCapture sends it too, so after the last button goes up the form
    // gets pointerUp(0) a second time and must accept that.
    case WM_CAPTURECHANGED:
        // Another window took the mouse: no button is held for this one any more.
        m_state.form->pointerUp(0);
        return 0;
    case WM_TIMER:
        if (wParam >= 1 && wParam <= m_state.timers.size()) m_state.timers[wParam - 1]->tick();
        return 0; // the tick may have unloaded the form and this peer with it
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Positions go to the model in pixels, sizes in twips: at 15 twips per pixel, a width of 200
// becomes 3000. The SWP_NO flags name what did not change, so a missing one means the model is
// told.
void Win32Window::positionChanged(const WINDOWPOS& position) {
    if (m_state.applying) return;
    Form& form = *m_state.form;
    RECT outer;
    GetWindowRect(m_state.window, &outer);
    const float tx = form.nativeTwipsPerPixelX();
    const float ty = form.nativeTwipsPerPixelY();
    if (!(position.flags & SWP_NOMOVE)) form.systemMoved(outer.left, outer.top);
    if (!(position.flags & SWP_NOSIZE))
        form.systemResized(static_cast<float>(outer.right - outer.left) * tx,
                           static_cast<float>(outer.bottom - outer.top) * ty);
    if (position.flags & SWP_SHOWWINDOW) form.systemShown(true);
    if (position.flags & SWP_HIDEWINDOW) form.systemShown(false);
}

void Win32Window::geometryChanged() {
    Form& form = *m_state.form;
    HWND window = m_state.window;
    const FormGeometry geometry = geometryOf(form);
    UINT flags = SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE;
    LONG style = GetWindowLongW(window, GWL_STYLE);
    LONG wanted =
        (style & ~static_cast<LONG>(WS_DLGFRAME)) | static_cast<LONG>(frameStyle(form.borderStyle()));
    // Covers the style change as well as the move, since both can send messages before they
    // return. Being a count, it stays raised when a nested call ends.
    ++m_state.applying;
    if (wanted != style) {
        SetWindowLongW(window, GWL_STYLE, wanted);
        // Windows keeps the old frame measures after a style change until SetWindowPos is told to
        // recompute them.
        flags |= SWP_FRAMECHANGED;
    }
    SetWindowPos(window, nullptr, form.pixelLeft(), form.pixelTop(), geometry.windowWidth(),
                 geometry.windowHeight(), flags);
    --m_state.applying;
    InvalidateRect(window, nullptr, FALSE);
}

void Win32Window::visibilityChanged() {
    ++m_state.applying;
    ShowWindow(m_state.window, m_state.form->visible() ? SW_SHOWNOACTIVATE : SW_HIDE);
    --m_state.applying;
}

void Win32Window::controlChanged(Control&) {
    InvalidateRect(m_state.window, nullptr, FALSE);
}

// A timer is added at its first change and not removed later, so its id stays the same: the third
// has id 3 and handleMessage finds it at index 2. SetTimer on a running id replaces that timer and
// starts its interval anew.
void Win32Window::timerChanged(Timer& timer) {
    auto found = std::find(m_state.timers.begin(), m_state.timers.end(), &timer);
    if (found == m_state.timers.end()) found = m_state.timers.insert(m_state.timers.end(), &timer);
    UINT_PTR id = static_cast<UINT_PTR>(found - m_state.timers.begin()) + 1;
    if (timer.enabled() && timer.interval() > 0)
        SetTimer(m_state.window, id, static_cast<UINT>(timer.interval()), nullptr);
    else
        KillTimer(m_state.window, id);
}

void Win32Window::setWindowPos(intptr_t insertAfter, int32_t x, int32_t y, int32_t cx, int32_t cy,
                               uint32_t flags) {
    HWND after = insertAfter == placement::kTopmost ? HWND_TOPMOST : reinterpret_cast<HWND>(insertAfter);
    // The window system reports the result back (positionChanged), size changes included.
    SetWindowPos(m_state.window, after, x, y, cx, cy, flags);
}

bool Win32Window::isTopmost() const {
    return (GetWindowLongW(m_state.window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

bool Win32Window::isActivated() const {
    return GetActiveWindow() == m_state.window || GetForegroundWindow() == m_state.window;
}

void Win32Window::mouseMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    Form& form = *m_state.form;
    HWND window = m_state.window;
    const float tx = form.nativeTwipsPerPixelX();
    const float ty = form.nativeTwipsPerPixelY();
    // Screen coordinates against the model's position: the controls' own twips even while the
    // window moves under the mouse.
    POINT cursor{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(window, &cursor);
    POINT inside{0, 0};
    ClientToScreen(window, &inside);
    RECT outer;
    GetWindowRect(window, &outer);
    // The frame's width is taken off along with the model's left edge. With 15 twips per pixel,
    // left() at 1500, a 3 pixel frame and the cursor at 113, this is 1695 - (1500 + 45) = 150
    // twips, 10 pixels into the client area.
    float x =
        static_cast<float>(cursor.x) * tx - (form.left() + static_cast<float>(inside.x - outer.left) * tx);
    float y =
        static_cast<float>(cursor.y) * ty - (form.top() + static_cast<float>(inside.y - outer.top) * ty);
    int16_t shift = shiftMask(wParam);

    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        int16_t button = message == WM_LBUTTONDOWN ? 1 : message == WM_RBUTTONDOWN ? 2 : 4;
        // The moves keep coming while the button is held, outside the window too.
        SetCapture(window);
        form.pointerDown(button, shift, x, y);
        return;
    }
    case WM_MOUSEMOVE:
        form.pointerMove(buttonMask(wParam), shift, x, y);
        return;
    default:
        // The mask holds the buttons still down, so the capture lasts until the last one is
        // released.
        form.pointerUp(buttonMask(wParam));
        if (buttonMask(wParam) == 0 && GetCapture() == window) ReleaseCapture();
        return;
    }
}

void Win32Window::paint(HDC target) {
    Form& form = *m_state.form;
    RECT client;
    GetClientRect(m_state.window, &client);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) return;

    // Composed off screen, so a picture's pixels can be set directly and nothing flickers.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(target);
    HBITMAP surface = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!surface) {
        if (dc) DeleteDC(dc);
        return;
    }
    HGDIOBJ previous = SelectObject(dc, surface);

    fill(dc, client, form.backColor());
    const FormGeometry geometry = geometryOf(form);
    auto pixelRect = [&](const Control& control) {
        PixelRect box = geometry.controlRectInClient(control);
        return RECT{box.x, box.y, box.x + box.width, box.y + box.height};
    };
    // Later controls are drawn over earlier ones, so the list's order is the stacking order.
    for (Control* control : form.controls()) {
        if (!control->hasSurface() || !shown(*control)) continue;
        RECT area = pixelRect(*control);
        // A control shows only inside its containers, as child windows do.
        RECT clip = client;
        for (const Control* parent = control->parent(); parent; parent = parent->parent()) {
            RECT container = pixelRect(*parent);
            IntersectRect(&clip, &clip, &container);
        }
        if (IsRectEmpty(&clip)) continue;
        // IntersectClipRect can only shrink the clip; without the restore below, each control
        // would narrow it for the next.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
        if (auto* box = dynamic_cast<PictureBox*>(control)) {
            fill(dc, area, box->backColor());
        } else if (auto* label = dynamic_cast<KitLabel*>(control)) {
            // Text aligns within the part of the label its containers show: a label wider than
            // its panel would otherwise put right-aligned (right-to-left) text out of sight.
            RECT seen = {std::max(area.left, clip.left), area.top, std::min(area.right, clip.right),
                         area.bottom};
            drawLabel(dc, seen, *label);
        } else if (auto* image = dynamic_cast<Image*>(control); image && image->picture()) {
            // Drawing that GDI has queued must reach the surface before pixels are written
            // directly, or it could land on top of them later.
            GdiFlush();
            drawPicture(static_cast<uint32_t*>(bits), width, clip, area.left, area.top, *image->picture());
        }
        RestoreDC(dc, saved);
    }
    GdiFlush();
    BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
    SelectObject(dc, previous);
    DeleteObject(surface);
    DeleteDC(dc);
}

} // namespace platform
