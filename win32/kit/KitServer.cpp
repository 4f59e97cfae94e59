// The stand-in kit DLL's entry points and class factories.

#include "ClassFactory.h"
#include "HmiKitStandIn.h"
#include "KitObjects.h"
#include "KitStore.h"
#include "ServerRegistration.h"
#include "TypedInvoke.h"

#include <olectl.h>

namespace {

// The kit's objects need no context: their state is the DLL's one store.
template <HRESULT (*Create)(REFIID, void**)> HRESULT createKitObject(void*, REFIID riid, void** out) {
    return Create(riid, out);
}

win32::ClassFactory variablesFactory = {{&win32::classFactoryVtbl},
                                        createKitObject<win32::createKitVariables>,
                                        nullptr,
                                        &win32::kitStore().locks};
win32::ClassFactory fileNamesFactory = {{&win32::classFactoryVtbl},
                                        createKitObject<win32::createKitFileNames>,
                                        nullptr,
                                        &win32::kitStore().locks};
win32::ClassFactory errMessageFactory = {{&win32::classFactoryVtbl},
                                         createKitObject<win32::createKitErrMessage>,
                                         nullptr,
                                         &win32::kitStore().locks};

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
    win32::ClassFactory* factory = IsEqualCLSID(clsid, CLSID_KitVariables)    ? &variablesFactory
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
