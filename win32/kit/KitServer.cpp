// The stand-in kit DLL's entry points and class factories.

#include "HmiKitStandIn.h"
#include "KitObjects.h"
#include "KitStore.h"
#include "ServerRegistration.h"
#include "TypedInvoke.h"

#include <olectl.h>

namespace {

struct KitFactory {
    IClassFactory IClassFactory_iface;
    HRESULT (*create)(REFIID riid, void** out);
};

KitFactory* impl_from_IClassFactory(IClassFactory* iface) {
    return reinterpret_cast<KitFactory*>(iface);
}

HRESULT STDMETHODCALLTYPE factory_QueryInterface(IClassFactory* iface, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *out = iface;
    return S_OK;
}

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
    return impl_from_IClassFactory(iface)->create(riid, out);
}

HRESULT STDMETHODCALLTYPE factory_LockServer(IClassFactory*, BOOL lock) {
    if (lock)
        InterlockedIncrement(&win32::kitStore().locks);
    else
        InterlockedDecrement(&win32::kitStore().locks);
    return S_OK;
}

const IClassFactoryVtbl factoryVtbl = {
    factory_QueryInterface, factory_AddRef, factory_Release, factory_CreateInstance, factory_LockServer,
};

KitFactory variablesFactory = {{&factoryVtbl}, win32::createKitVariables};
KitFactory fileNamesFactory = {{&factoryVtbl}, win32::createKitFileNames};
KitFactory errMessageFactory = {{&factoryVtbl}, win32::createKitErrMessage};

const win32::ServerClass serverClasses[] = {
    {CLSID_KitVariables, L"HmiKitLib.KitVariables", L"HmiKitLib.KitVariables (stand-in)"},
    {CLSID_KitFileNames, L"HmiKitLib.KitFileNames", L"HmiKitLib.KitFileNames (stand-in)"},
    {CLSID_KitErrMessage, L"HmiKitLib.KitErrMessage", L"HmiKitLib.KitErrMessage (stand-in)"},
};
const win32::ServerLibrary serverLibrary = {LIBID_HmiKitLib, 1, 0, L"1.0"};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    KitFactory* factory = IsEqualCLSID(clsid, CLSID_KitVariables)    ? &variablesFactory
                          : IsEqualCLSID(clsid, CLSID_KitFileNames)  ? &fileNamesFactory
                          : IsEqualCLSID(clsid, CLSID_KitErrMessage) ? &errMessageFactory
                                                                     : nullptr;
    if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
    return IClassFactory_QueryInterface(&factory->IClassFactory_iface, riid, out);
}

STDAPI DllCanUnloadNow() {
    win32::KitStore::Lock lock(win32::kitStore());
    return win32::kitStore().tryUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return win32::registerServer(win32::moduleOf(&serverLibrary), serverLibrary, serverClasses);
}

STDAPI DllUnregisterServer() {
    return win32::unregisterServer(serverLibrary, serverClasses);
}
