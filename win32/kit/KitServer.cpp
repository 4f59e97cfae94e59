// The stand-in kit DLL's entry points.

#include "HmiKitStandIn.h"
#include "KitStore.h"
#include "ServerRegistration.h"
#include "TypedInvoke.h"
#include "platform/services/Host.h"

#include <olectl.h>

namespace {

// Connects COM to the kit's process-wide store: class requests go to its factories and unload
// queries to its tryUnload, while registering and unregistering both work from the two tables
// here.
const win32::ServerClass serverClasses[] = {
    {CLSID_KitVariables, "HmiKitLib.KitVariables", "HmiKitLib.KitVariables (stand-in)"},
    {CLSID_KitFileNames, platform::progid::kFileNames, "HmiKitLib.KitFileNames (stand-in)"},
    {CLSID_KitErrMessage, platform::progid::kErrorMessages, "HmiKitLib.KitErrMessage (stand-in)"},
};
// The numbers 1 and 0 and the text spell the same version, so change them together.
const win32::ServerLibrary serverLibrary = {LIBID_HmiKitLib, 1, 0, L"1.0"};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
    // Clearing the result first leaves the caller a null pointer on each failure below.
    if (!out) return E_POINTER;
    *out = nullptr;
    IClassFactory* factory = win32::kitStore().classFactory(clsid);
    if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
    // The caller's reference comes from this query, which also decides whether riid is supported.
    return IClassFactory_QueryInterface(factory, riid, out);
}

STDAPI DllCanUnloadNow() {
    win32::KitStore::Lock lock(win32::kitStore());
    // Not a pure query: success also releases the type information, hence the lock.
    return win32::kitStore().tryUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return win32::registerServer(win32::moduleOf(&serverLibrary), serverLibrary, serverClasses);
}

STDAPI DllUnregisterServer() {
    return win32::unregisterServer(serverLibrary, serverClasses);
}
