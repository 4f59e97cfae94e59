/*
 * Sets up and tears down the surroundings in which each test calls the component: the kit objects
 * with their variables, a host window with the focus, and the CCheck under test. SetUp fills the
 * variables and the assets folder before any check exists, as the check is created on first use.
 * TearDown closes the window, drops the check and then requires that the DLL reports itself
 * unloadable, so no state passes to the next test. Windows messages are handled only while
 * pumpMessages runs or a call pumps them itself.
 */
#include "ComponentFixture.h"

namespace wintest {

namespace {

constexpr const wchar_t* kHostClass = L"OstrelTestHost";

LRESULT CALLBACK hostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// A plain application window that has the focus, as the panel's host application would.
HWND createHostWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = hostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kHostClass;
    // The class stays registered for the life of the process, so from the second test on this call
    // fails and the window uses the existing class; the result is therefore not checked.
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, kHostClass, L"Test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                  400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    pumpMessages(50);
    return window;
}

} // namespace

// Empties the queue of the calling thread, then sleeps until a new message or the end of the time.
// With 0 milliseconds it still handles what is already waiting, once.
void pumpMessages(DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 ms.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

std::wstring assetsFolder() {
    wchar_t folder[MAX_PATH] = {};
    DWORD length = GetEnvironmentVariableW(L"OSTREL_ASSETS_FOLDER", folder, MAX_PATH);
    // The call returns 0 for an unset variable and the needed size, at least MAX_PATH, for one
    // that does not fit; both give an empty string, which SetUp rejects.
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

// Asks the copy already in the process: GetModuleHandleW neither loads the DLL nor adds a
// reference, so the question does not change the answer.
HRESULT componentCanUnloadNow() {
    HMODULE component = GetModuleHandleW(L"XOstrelHeader_Check.dll");
    if (!component) return S_OK; // not loaded at all
    auto entry = reinterpret_cast<HRESULT(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(component, "DllCanUnloadNow")));
    return entry ? entry() : E_NOINTERFACE;
}

void ComponentTest::SetUp() {
    ASSERT_FALSE(assetsFolder().empty())
        << "set OSTREL_ASSETS_FOLDER to the assets folder (a Windows path, see scripts/windows-test.sh)";
    variables = createByProgId<IKitVariables>(L"HmiKitLib.KitVariables", IID_IKitVariables);
    fileNames = createByProgId<IKitFileNames>(L"HmiKitLib.KitFileNames", IID_IKitFileNames);
    errors = createByProgId<IKitErrMessage>(L"HmiKitLib.KitErrMessage", IID_IKitErrMessage);
    ASSERT_TRUE(variables && fileNames && errors)
        << "the stand-in kit is not registered (regsvr32 HmiKitStandIn.dll)";
    setVariable(L"parameter<.aufloesung>", 1280);
    setVariable(L"Ch-1.param_client<.arabisch>", 0);
    setStatusWords(0, 0);
    Text folder(assetsFolder());
    ASSERT_EQ(fileNames->SetFolder(folder.get()), S_OK);
    // The real pointer stays away from where the window appears, so only posted messages move it.
    SetCursorPos(1279, 0);
    hostWindow = createHostWindow();
}

// GoogleTest calls this even when SetUp failed, hence the check for an empty m_checks. CloseMe
// needs a live object, so it comes before the release, and the unload test after it. Objects from
// newCheck belong to the test and must be released by the time its body ends.
void ComponentTest::TearDown() {
    if (componentWindow() && !m_checks.empty()) m_checks.front()->CloseMe();
    m_checks.clear();
    // Releases the library's window object and module state: the next test starts afresh.
    EXPECT_EQ(componentCanUnloadNow(), S_OK);
    EXPECT_EQ(componentWindow(), nullptr);
    DestroyWindow(hostWindow);
    pumpMessages(10);
}

Com<_CCheck> ComponentTest::newCheck() {
    return createByProgId<_CCheck>(L"XOstrelHeader_Check.CCheck", IID__CCheck);
}

_CCheck& ComponentTest::check() {
    if (m_checks.empty()) {
        m_checks.push_back(newCheck());
        if (!m_checks.back()) ADD_FAILURE() << "XOstrelHeader_Check.CCheck cannot be created";
    }
    return *m_checks.front().get();
}

// The interface takes its arguments by address, so the values sit in locals that outlive the call.
// Fault 3 and machine 1 are fixed for all tests.
HRESULT ComponentTest::showMe(_CCheck& object, short x, short y, const std::wstring& prefix) {
    short fault = 3, machine = 1;
    Text text(prefix);
    return object.ShowMe(&x, &y, &fault, &machine, text.address());
}

HRESULT ComponentTest::werte(_CCheck& object, short x, short y, const std::wstring& prefix) {
    short fault = 3, machine = 1;
    Text text(prefix);
    return object.Werte(&x, &y, &fault, &machine, text.address());
}

void ComponentTest::setVariable(const std::wstring& name, short value) {
    Text text(name);
    VARIANT number;
    VariantInit(&number);
    V_VT(&number) = VT_I2;
    V_I2(&number) = value;
    ASSERT_EQ(variables->SetVariable(text.get(), number), S_OK);
}

void ComponentTest::removeVariable(const std::wstring& name) {
    Text text(name);
    ASSERT_EQ(variables->RemoveVariable(text.get()), S_OK);
}

void ComponentTest::setStatusWords(short current, short trigger) {
    setVariable(L"Ch1.M1_T_status<.mM1_st_check_aktuell>", current);
    setVariable(L"Ch1.M1_T_status<.mM1_st_check_ausloeser>", trigger);
}

HWND ComponentTest::componentWindow() {
    return FindWindowExW(nullptr, nullptr, L"PlatformForm", L"CheckForm");
}

// For a null window the call fails and the rectangle stays all zeros.
RECT ComponentTest::windowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// UpdateWindow paints at once, without waiting for the message loop, so the pixel read next is
// current. Outside the clipping region GetPixel gives CLR_INVALID.
COLORREF ComponentTest::pixelAt(HWND window, int x, int y) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
    HDC dc = GetDC(window);
    COLORREF color = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return color;
}

} // namespace wintest
