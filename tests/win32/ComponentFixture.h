#pragma once
// The test host's fixture: a host window that holds the focus, the stand-in kit configured for a
// 1280 panel, and CCheck objects created by ProgID. Each test meets a fresh component library:
// the fixture closes the window and lets DllCanUnloadNow release the library's state.

#include "HmiKitStandIn.h"
#include "XOstrelHeader_Check.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace wintest {

// Owns one COM reference.
template <class T> class Com {
  public:
    Com() = default;
    explicit Com(T* pointer) : m_pointer(pointer) {}
    ~Com() { reset(); }
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept : m_pointer(other.m_pointer) { other.m_pointer = nullptr; }
    Com& operator=(Com&& other) noexcept {
        if (this != &other) {
            reset();
            m_pointer = other.m_pointer;
            other.m_pointer = nullptr;
        }
        return *this;
    }

    T* operator->() const { return m_pointer; }
    T* get() const { return m_pointer; }
    T** out() {
        reset();
        return &m_pointer;
    }
    explicit operator bool() const { return m_pointer != nullptr; }
    void reset() {
        if (m_pointer) m_pointer->Release();
        m_pointer = nullptr;
    }

  private:
    T* m_pointer{nullptr};
};

// A BSTR for the length of a call.
class Text {
  public:
    explicit Text(const std::wstring& text)
        : m_bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
    ~Text() { SysFreeString(m_bstr); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    BSTR get() const { return m_bstr; }
    BSTR* address() { return &m_bstr; }

  private:
    BSTR m_bstr;
};

template <class T> Com<T> createByProgId(const wchar_t* progId, REFIID iid) {
    CLSID clsid{};
    Com<T> object;
    if (SUCCEEDED(CLSIDFromProgID(progId, &clsid)))
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(object.out()));
    return object;
}

// Lets the UI thread handle its messages (paints, timer ticks) for a while.
void pumpMessages(DWORD milliseconds);

// The assets folder (OSTREL_ASSETS_FOLDER, a Windows path): the pictures under Standard\OstrelHeader,
// the language files under lang.
std::wstring assetsFolder();

// The component DLL's own DllCanUnloadNow.
HRESULT componentCanUnloadNow();

class ComponentTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    Com<_CCheck> newCheck();
    // The first CCheck of the test, made on first use.
    _CCheck& check();
    // Lets go of every CCheck of the test, so the library can unload.
    void releaseChecks() { m_checks.clear(); }

    HRESULT showMe(_CCheck& object, short x, short y, const std::wstring& prefix = L"M1");
    HRESULT werte(_CCheck& object, short x, short y, const std::wstring& prefix = L"M1");

    void setVariable(const std::wstring& name, short value);
    void removeVariable(const std::wstring& name);
    // The current-state and trigger words of machine "M1".
    void setStatusWords(short current, short trigger);

    // The component's window, or null.
    static HWND componentWindow();
    static RECT windowRect(HWND window);
    // The colour shown at a point of the window's inside area (painted first).
    static COLORREF pixelAt(HWND window, int x, int y);

    Com<IKitVariables> variables;
    Com<IKitFileNames> fileNames;
    Com<IKitErrMessage> errors;
    HWND hostWindow{nullptr};

  private:
    std::vector<Com<_CCheck>> m_checks;
};

} // namespace wintest
