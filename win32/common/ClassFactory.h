#pragma once
// A class factory that lives as long as its DLL: it counts no references of its own, creates its
// objects through a function of the DLL's, and keeps server locks in the DLL's own counter.

#include <unknwn.h>
#include <windows.h>

namespace win32 {

struct ClassFactory {
    IClassFactory IClassFactory_iface;
    HRESULT (*create)(void* context, REFIID riid, void** out);
    void* context;
    LONG* locks;
};

extern const IClassFactoryVtbl classFactoryVtbl;

} // namespace win32
