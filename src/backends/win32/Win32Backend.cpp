#include "backends/win32/Win32Backend.h"

#include "backends/win32/Win32Window.h"
#include "platform/runtime/Failure.h"
#include "platform/utf16/Utf16.h"

namespace platform {

namespace {
constexpr float kTwipsPerInch = 1440.0f;
constexpr float kFallbackTwipsPerPixel = 15.0f;

float twipsPerPixel(int index) {
    int perInch = screenPixelsPerInch(index);
    if (perInch <= 0) raise(kInvalidProcedureCall);
    return kTwipsPerInch / static_cast<float>(perInch);
}

float nativeTwipsPerPixel(int index) {
    int perInch = screenPixelsPerInch(index);
    return perInch > 0 ? kTwipsPerInch / static_cast<float>(perInch) : kFallbackTwipsPerPixel;
}
} // namespace

int screenPixelsPerInch(int index) {
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    int perInch = GetDeviceCaps(screen, index);
    ReleaseDC(nullptr, screen);
    return perInch;
}

Win32Backend::Win32Backend(HINSTANCE module) : m_module(module) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Win32Window::windowProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    m_windowClass = RegisterClassExW(&windowClass);
    // Another backend in the same module may have registered it already.
    if (!m_windowClass && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw Failure(kCantCreateObject, "The window class for forms cannot be registered");
}

Win32Backend::~Win32Backend() {
    if (m_windowClass) UnregisterClassW(kWindowClass, m_module);
}

std::unique_ptr<WindowPeer> Win32Backend::createWindow(Form& form) {
    return std::make_unique<Win32Window>(*this, form);
}

float Win32Backend::screenTwipsPerPixelX() {
    return twipsPerPixel(LOGPIXELSX);
}
float Win32Backend::screenTwipsPerPixelY() {
    return twipsPerPixel(LOGPIXELSY);
}
float Win32Backend::nativeTwipsPerPixelX() const {
    return nativeTwipsPerPixel(LOGPIXELSX);
}
float Win32Backend::nativeTwipsPerPixelY() const {
    return nativeTwipsPerPixel(LOGPIXELSY);
}

void Win32Backend::messageBox(const std::string& prompt) {
    std::wstring text = toUtf16(prompt);
    // The box belongs to the window that has the activation (the host's), which gets it back when
    // the box closes. With none, the box disables the thread's windows while it shows (task-modal),
    // so that closing it hands the activation to none of them: the component's window never takes it.
    HWND active = GetActiveWindow();
    MessageBoxW(active, text.c_str(), nullptr, MB_OK | (active ? MB_APPLMODAL : MB_TASKMODAL));
}

} // namespace platform
