#include "ClassFactory.h"

namespace win32 {

namespace {

ClassFactory* impl_from_IClassFactory(IClassFactory* iface) {
    return reinterpret_cast<ClassFactory*>(iface);
}

HRESULT STDMETHODCALLTYPE factory_QueryInterface(IClassFactory* iface, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = iface;
    return S_OK;
}

// Part of the DLL: only server locks keep the library loaded.
ULONG STDMETHODCALLTYPE factory_AddRef(IClassFactory*) {
    return 2;
}

ULONG STDMETHODCALLTYPE factory_Release(IClassFactory*) {
    return 1;
}

HRESULT STDMETHODCALLTYPE factory_CreateInstance(IClassFactory* iface, IUnknown* outer, REFIID riid,
                                                 void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ClassFactory* factory = impl_from_IClassFactory(iface);
    return factory->create(factory->context, riid, out);
}

// An unlock without its lock has nothing to release: the count never goes below zero, or the
// DLL could never unload again.
void unlockServer(LONG* locks) {
    LONG held = *locks;
    while (held > 0) {
        LONG seen = InterlockedCompareExchange(locks, held - 1, held);
        if (seen == held) return;
        held = seen;
    }
}

HRESULT STDMETHODCALLTYPE factory_LockServer(IClassFactory* iface, BOOL lock) {
    ClassFactory* factory = impl_from_IClassFactory(iface);
    if (lock)
        InterlockedIncrement(factory->locks);
    else
        unlockServer(factory->locks);
    return S_OK;
}

} // namespace

const IClassFactoryVtbl classFactoryVtbl = {
    factory_QueryInterface, factory_AddRef, factory_Release, factory_CreateInstance, factory_LockServer,
};

} // namespace win32
