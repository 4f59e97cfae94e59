#include "ServerRegistration.h"

#include "TypedInvoke.h"
#include "platform/utf16/Utf16.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>

namespace win32 {

namespace {

std::wstring guidText(const GUID& guid) {
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

// Creates `key` under HKEY_CLASSES_ROOT and sets its value `name` (null: the default value).
bool setValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LONG status = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS;
}

// `view`: 0 for this process's own view of the registry, or KEY_WOW64_32KEY / KEY_WOW64_64KEY.
bool keyExists(const std::wstring& key, REGSAM view = 0) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// The class keys have a view per bitness, the ProgID is one for both: it stays while the DLL of the
// other bitness still serves the class. (On 32-bit Windows both views are the one this process has.)
bool registeredForOtherBitness(const std::wstring& clsidKey) {
    constexpr REGSAM otherView = sizeof(void*) == 8 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    return keyExists(clsidKey, otherView);
}

bool deleteTree(const std::wstring& key) {
    LONG status = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    if (status == ERROR_SUCCESS) status = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

} // namespace

HRESULT registerServer(HMODULE module, const ServerLibrary& library, std::span<const ServerClass> classes) {
    const std::wstring path = modulePath(module);
    if (path.empty()) return HRESULT_FROM_WIN32(GetLastError());
    const std::wstring libid = guidText(library.libid);
    for (const ServerClass& entry : classes) {
        const std::wstring clsidKey = L"CLSID\\" + guidText(entry.clsid);
        const std::wstring clsid = guidText(entry.clsid);
        const std::wstring progId = platform::toUtf16(entry.progId);
        const std::wstring description = platform::toUtf16(entry.description);
        bool written = setValue(clsidKey, nullptr, description) &&
                       setValue(clsidKey + L"\\InprocServer32", nullptr, path) &&
                       setValue(clsidKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment") &&
                       setValue(clsidKey + L"\\ProgID", nullptr, progId) &&
                       setValue(clsidKey + L"\\TypeLib", nullptr, libid) &&
                       setValue(clsidKey + L"\\Version", nullptr, library.version) &&
                       setValue(progId, nullptr, description) &&
                       setValue(progId + L"\\CLSID", nullptr, clsid);
        if (!written) return SELFREG_E_CLASS;
    }
    ITypeLib* typeLibrary = nullptr;
    if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, &typeLibrary))) return SELFREG_E_TYPELIB;
    ITypeLib_Release(typeLibrary);
    return S_OK;
}

HRESULT unregisterServer(const ServerLibrary& library, std::span<const ServerClass> classes) {
    bool removed = true;
    for (const ServerClass& entry : classes) {
        const std::wstring clsidKey = L"CLSID\\" + guidText(entry.clsid);
        removed = deleteTree(clsidKey) && removed;
        if (!registeredForOtherBitness(clsidKey))
            removed = deleteTree(platform::toUtf16(entry.progId)) && removed;
    }
    // Unregistering what is not registered succeeds, so that it can be repeated; the platform's call
    // refuses a version it does not find.
    const std::wstring libraryKey = L"TypeLib\\" + guidText(library.libid);
    bool typeLibraryGone = true;
    if (keyExists(libraryKey + L"\\" + library.version)) {
        // The library's key is one for both bitnesses; each takes away its own platform's part of it.
        constexpr SYSKIND platform = sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32;
        HRESULT hr = UnRegisterTypeLib(library.libid, library.major, library.minor, LOCALE_NEUTRAL, platform);
        typeLibraryGone = SUCCEEDED(hr) || hr == TYPE_E_REGISTRYACCESS;
    }
    // Other versions of the library may still be registered: the library's key goes only when empty.
    RegDeleteKeyW(HKEY_CLASSES_ROOT, libraryKey.c_str());
    if (!typeLibraryGone) return SELFREG_E_TYPELIB;
    return removed ? S_OK : SELFREG_E_CLASS;
}

} // namespace win32
