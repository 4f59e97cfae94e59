// A lamp picture that cannot be loaded: the operator's message box, while the window keeps ticking,
// and the activation back with the host afterwards.

#include "ComponentFixture.h"

namespace wintest {
namespace {

// Timer messages that the UI thread takes for the component's window (counted by a message hook).
volatile LONG timerMessages = 0;
HHOOK timerHook = nullptr;

LRESULT CALLBACK countTimers(int code, WPARAM wParam, LPARAM lParam) {
    auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && message->message == WM_TIMER) {
        wchar_t name[32] = {};
        GetClassNameW(message->hwnd, name, 32);
        if (wcscmp(name, L"PlatformForm") == 0) InterlockedIncrement(&timerMessages);
    }
    return CallNextHookEx(timerHook, code, wParam, lParam);
}

// What the watcher saw of each message box of this process before it pressed OK.
struct Watch {
    std::vector<std::wstring> texts;
    std::vector<std::wstring> titles;
    bool windowAnswered{true};
    LONG ticksWhileOpen{0};
    HANDLE stop{nullptr};
    // The operator's key (0: the OK button's command, as a click gives it), and whether the box
    // went with it; a box a key leaves open is closed by the command after 3 s.
    WPARAM key{0};
    bool keyConfirmed{false};
};

BOOL CALLBACK keepButton(HWND child, LPARAM result) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (wcscmp(name, L"Button") != 0) return TRUE;
    *reinterpret_cast<HWND*>(result) = child;
    return FALSE;
}

bool gone(HWND dialog, DWORD milliseconds) {
    for (DWORD waited = 0; IsWindow(dialog) && waited < milliseconds; waited += 10)
        Sleep(10);
    return !IsWindow(dialog);
}

// Space presses the focused button; Return and Escape are the dialog's.
void press(HWND dialog, WPARAM key) {
    HWND target = dialog;
    if (key == VK_SPACE) EnumChildWindows(dialog, keepButton, reinterpret_cast<LPARAM>(&target));
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// Window enumeration callbacks are stdcall on 32-bit Windows, which a lambda cannot be.
BOOL CALLBACK keepMessageBoxOfThisProcess(HWND window, LPARAM result) {
    wchar_t name[16] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    GetClassNameW(window, name, 16);
    if (process != GetCurrentProcessId() || wcscmp(name, L"#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(result) = window;
    return FALSE;
}

HWND openMessageBox() {
    HWND found = nullptr;
    EnumWindows(keepMessageBoxOfThisProcess, reinterpret_cast<LPARAM>(&found));
    return found;
}

BOOL CALLBACK keepStaticText(HWND child, LPARAM result) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    wchar_t text[1024] = {};
    if (wcscmp(name, L"Static") == 0 && GetWindowTextW(child, text, 1024) > 0) {
        *reinterpret_cast<std::wstring*>(result) = text;
        return FALSE;
    }
    return TRUE;
}

std::wstring promptOf(HWND dialog) {
    std::wstring prompt;
    EnumChildWindows(dialog, keepStaticText, reinterpret_cast<LPARAM>(&prompt));
    return prompt;
}

DWORD WINAPI watch(void* parameter) {
    Watch& seen = *static_cast<Watch*>(parameter);
    while (WaitForSingleObject(seen.stop, 20) == WAIT_TIMEOUT) {
        HWND dialog = openMessageBox();
        if (!dialog) continue;
        seen.texts.push_back(promptOf(dialog));
        wchar_t title[128] = {};
        GetWindowTextW(dialog, title, 128);
        seen.titles.push_back(title);
        // While the operator reads, the UI thread goes on: the window answers and its timer ticks.
        LONG before = InterlockedCompareExchange(&timerMessages, 0, 0);
        DWORD_PTR answer = 0;
        HWND component = FindWindowExW(nullptr, nullptr, L"PlatformForm", L"CheckForm");
        seen.windowAnswered = seen.windowAnswered && component &&
                              SendMessageTimeoutW(component, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer);
        Sleep(1300);
        seen.ticksWhileOpen = InterlockedCompareExchange(&timerMessages, 0, 0) - before;
        if (seen.key) {
            press(dialog, seen.key);
            seen.keyConfirmed = gone(dialog, 3000);
        }
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        while (IsWindow(dialog))
            Sleep(10);
    }
    return 0;
}

class MissingPicture : public ComponentTest {
  protected:
    void SetUp() override {
        ComponentTest::SetUp();
        // A picture folder with the off lamp only.
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        folder = std::wstring(temp) + L"ostrel-missing-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder.c_str(), nullptr);
        CreateDirectoryW((folder + L"\\Standard").c_str(), nullptr);
        CreateDirectoryW((folder + L"\\Standard\\OstrelHeader").c_str(), nullptr);
        const std::wstring off = L"\\Standard\\OstrelHeader\\OstrelHeader_Check_0_1280.gif";
        ASSERT_TRUE(CopyFileW((assetsFolder() + off).c_str(), (folder + off).c_str(), FALSE));
        Text name(folder);
        ASSERT_EQ(fileNames->SetFolder(name.get()), S_OK);
        timerHook = SetWindowsHookExW(WH_GETMESSAGE, countTimers, nullptr, GetCurrentThreadId());
    }
    void TearDown() override {
        UnhookWindowsHookEx(timerHook);
        ComponentTest::TearDown();
        DeleteFileW((folder + L"\\Standard\\OstrelHeader\\OstrelHeader_Check_0_1280.gif").c_str());
        RemoveDirectoryW((folder + L"\\Standard\\OstrelHeader").c_str());
        RemoveDirectoryW((folder + L"\\Standard").c_str());
        RemoveDirectoryW(folder.c_str());
    }
    std::wstring folder;
};

TEST_F(MissingPicture, TellsTheOperatorInAModalBoxWhileTheTimerTicks) {
    Watch seen;
    seen.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE watcher = CreateThread(nullptr, 0, watch, &seen, 0, nullptr);

    // Lamp 0 of the current state is on: its picture is the one missing.
    setStatusWords(0x0001, 0x0000);
    EXPECT_EQ(showMe(check(), 0, 0), S_OK);
    pumpMessages(100);
    SetEvent(seen.stop);
    WaitForSingleObject(watcher, 5000);
    CloseHandle(watcher);
    CloseHandle(seen.stop);

    ASSERT_EQ(seen.texts.size(), 1u);
    EXPECT_EQ(seen.texts[0],
              L"Picture '" + folder +
                  L"\\Standard\\OstrelHeader\\OstrelHeader_Check_1_1280.gif' can not be loaded !");
    EXPECT_EQ(seen.titles[0], L"Error"); // the default title
    EXPECT_TRUE(seen.windowAnswered);
    EXPECT_GE(seen.ticksWhileOpen, 2);
    // The window is there and goes on with its lamps after the box.
    EXPECT_NE(componentWindow(), nullptr);
}

// The operator without a mouse confirms the box with Return, Space or Escape.
TEST_F(MissingPicture, ReturnSpaceAndEscapeConfirmTheBox) {
    for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_SPACE), WPARAM(VK_ESCAPE)}) {
        SCOPED_TRACE(key);
        Watch seen;
        seen.key = key;
        seen.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE watcher = CreateThread(nullptr, 0, watch, &seen, 0, nullptr);
        setStatusWords(0x0001, 0x0000);
        EXPECT_EQ(showMe(check(), 0, 0), S_OK);
        pumpMessages(100);
        SetEvent(seen.stop);
        WaitForSingleObject(watcher, 5000);
        CloseHandle(watcher);
        CloseHandle(seen.stop);
        ASSERT_EQ(seen.texts.size(), 1u);
        EXPECT_TRUE(seen.keyConfirmed);
        // Opened again, the window loads its pictures again: the next key has a box of its own.
        check().CloseMe();
        pumpMessages(50);
    }
}

// Whoever had the activation when the box came has it back once the operator confirmed: the host,
// or no window of the thread; never the component's window.
TEST_F(MissingPicture, TheActivationGoesBackWhereItWasNotToTheComponentsWindow) {
    for (bool hostActive : {true, false}) {
        SCOPED_TRACE(hostActive ? "the host active" : "no window active");
        if (!hostActive) {
            // A host without a window of its own on this thread, as the scenario player is.
            check().CloseMe();
            DestroyWindow(hostWindow);
            hostWindow = nullptr;
            pumpMessages(100);
        }
        ASSERT_EQ(GetActiveWindow(), hostWindow);
        Watch seen;
        seen.stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE watcher = CreateThread(nullptr, 0, watch, &seen, 0, nullptr);
        setStatusWords(hostActive ? 0x0001 : 0x0002, 0x0000);
        EXPECT_EQ(showMe(check(), 0, 0), S_OK);
        pumpMessages(200);
        SetEvent(seen.stop);
        WaitForSingleObject(watcher, 5000);
        CloseHandle(watcher);
        CloseHandle(seen.stop);

        ASSERT_EQ(seen.texts.size(), 1u);
        ASSERT_NE(componentWindow(), nullptr);
        EXPECT_EQ(GetActiveWindow(), hostWindow);
        EXPECT_NE(GetForegroundWindow(), componentWindow());
    }
}

} // namespace
} // namespace wintest
