#include "ostrel-check/Win32ScenarioBackend.h"
#include "ostrel-check/ScenarioBackends.h"

#include "platform/runtime/Failure.h"
#include "platform/toolkit/Form.h"

#include <ole2.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <stdexcept>

namespace player {

namespace {

// As long as the player lets one "advance" run: a day.
constexpr int64_t kLongestAdvance = 24LL * 60 * 60 * 1000;

// Presses OK on one message box of this thread. Window enumeration callbacks are stdcall on 32-bit
// Windows, which a lambda cannot be.
BOOL CALLBACK confirmIfMessageBox(HWND window, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (std::wcscmp(name, L"#32770") != 0) return TRUE;
    PostMessageW(window, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// Runs in the message box's own loop: presses OK on the box this thread shows.
void CALLBACK confirmMessageBox(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), confirmIfMessageBox, 0);
}

// Everything the window system has queued for this thread, timer ticks and paints included.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

ConfirmingWin32Backend::ConfirmingWin32Backend(std::optional<std::chrono::milliseconds> confirmAfter)
    : Win32Backend(GetModuleHandleW(nullptr)), m_confirmAfter(confirmAfter) {}

void ConfirmingWin32Backend::messageBox(const std::string& prompt) {
    // A thread timer: the box's modal loop dispatches it, and it repeats should one press get lost.
    UINT_PTR confirm = 0;
    if (m_confirmAfter)
        confirm = SetTimer(nullptr, 0, static_cast<UINT>(m_confirmAfter->count()), confirmMessageBox);
    Win32Backend::messageBox(prompt);
    if (confirm) KillTimer(nullptr, confirm);
}

Win32ScenarioBackend::Win32ScenarioBackend(const FaultSwitches& faults,
                                           const RehearsalEnvironment& environment)
    : WindowScenarioBackend(faults, environment.confirmMessagesAfter) {
    // The OLE picture loader needs COM on this (the UI) thread.
    if (FAILED(OleInitialize(nullptr)))
        throw std::runtime_error("the win32 backend cannot start COM (OleInitialize) for its picture loader");
}

Win32ScenarioBackend::~Win32ScenarioBackend() {
    OleUninitialize();
}

void Win32ScenarioBackend::setTwipsPerPixel(float x, float y) {
    float screenX = m_backend.nativeTwipsPerPixelX();
    float screenY = m_backend.nativeTwipsPerPixelY();
    // The screen already has them: nothing to ask of it.
    if (x == screenX && y == screenY) return;
    auto shown = [](float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return std::string(text);
    };
    throw BackendUnavailable(
        "the win32 backend takes the screen's twips per pixel from its logical pixels (" + shown(screenX) +
        " by " + shown(screenY) + " here), not " + shown(x) + " by " + shown(y) +
        "; change the screen's DPI (Wine: winecfg, Graphics) instead");
}

void Win32ScenarioBackend::advance(int64_t milliseconds) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point until =
        Clock::now() + std::chrono::milliseconds(std::clamp<int64_t>(milliseconds, 0, kLongestAdvance));
    while (true) {
        pumpMessages();
        Clock::time_point now = Clock::now();
        if (now >= until) break;
        // Rounded up: waking a little before the end would only spin.
        auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(wait.count()), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
}

void Win32ScenarioBackend::settle() {
    pumpMessages();
}

void Win32ScenarioBackend::resize(platform::Form& form, float width, float height) {
    // Asked of the window system like any other program would; the window answers as it always does.
    auto pixels = [](float twips, float perPixel) {
        return std::max(1, static_cast<int>(std::lround(twips / perPixel)));
    };
    SetWindowPos(reinterpret_cast<HWND>(form.hWnd()), nullptr, 0, 0,
                 pixels(width, m_backend.nativeTwipsPerPixelX()),
                 pixels(height, m_backend.nativeTwipsPerPixelY()),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    pumpMessages();
}

ScenarioBackendMaker win32ScenarioBackend() {
    return {"win32", [](const FaultSwitches& faults) -> std::unique_ptr<ScenarioBackend> {
                try {
                    return std::make_unique<Win32ScenarioBackend>(faults, rehearsalEnvironment());
                } catch (const std::exception& noWindows) {
                    throw BackendUnavailable(noWindows.what());
                }
            }};
}

} // namespace player
