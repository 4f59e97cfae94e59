#pragma once
// Registration of an in-process COM server: its classes under HKEY_CLASSES_ROOT (CLSID,
// InprocServer32 with the apartment threading model, ProgID) and its embedded type library.

#include <windows.h>

#include <span>

namespace win32 {

// The names as the portable code spells them (UTF-8), so that a ProgID is written once.
struct ServerClass {
    const CLSID& clsid;
    const char* progId;
    const char* description;
};

struct ServerLibrary {
    const GUID& libid;
    WORD major;
    WORD minor;
    const wchar_t* version; // "7.0"
};

HRESULT registerServer(HMODULE module, const ServerLibrary& library, std::span<const ServerClass> classes);
// Removes everything registerServer wrote; what is already gone is no failure.
HRESULT unregisterServer(const ServerLibrary& library, std::span<const ServerClass> classes);

} // namespace win32
