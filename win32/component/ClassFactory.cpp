/*
 * Implements the class factory as a plain struct with a vtable, which passes creation requests on
 * to createCCheckObject with its module. initCCheckFactory must run before the interface pointer
 * is handed out, since it sets both the vtable and the module.
 */
#include "ClassFactory.h"

#include "CCheckObject.h"
#include "ComponentModule.h"

namespace win32 {

namespace {

CCheckFactory* impl_from_IClassFactory(IClassFactory* iface) {
    // Valid only while IClassFactory_iface is the first member of CCheckFactory, so that both
    // share one address.
    return reinterpret_cast<CCheckFactory*>(iface);
}

HRESULT STDMETHODCALLTYPE factory_QueryInterface(IClassFactory* iface, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = iface;
    return S_OK;
}

// The fixed results of AddRef and Release stand for a count that never reaches zero, so
// QueryInterface can skip AddRef.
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
    return createCCheckObject(*impl_from_IClassFactory(iface)->module, riid, out);
}

HRESULT STDMETHODCALLTYPE factory_LockServer(IClassFactory* iface, BOOL lock) {
    ComponentModule& module = *impl_from_IClassFactory(iface)->module;
    if (lock)
        module.lock();
    else
        module.unlock();
    return S_OK;
}

const IClassFactoryVtbl factoryVtbl = {
    factory_QueryInterface, factory_AddRef, factory_Release, factory_CreateInstance, factory_LockServer,
};

} // namespace

void initCCheckFactory(CCheckFactory& factory, ComponentModule& module) {
    factory.IClassFactory_iface.lpVtbl = &factoryVtbl;
    // Only the address is stored, so the module must outlive the factory.
    factory.module = &module;
}

} // namespace win32
