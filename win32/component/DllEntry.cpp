// The component DLL's entry points: the four that COM asks for, and DllMain.

#include "ComponentModule.h"
#include "ServerRegistration.h"
#include "XOstrelHeader_Check.h"
#include "component/CCheck.h"

#include <olectl.h>

#include <new>

namespace {

// The loaded library: the one process-wide object, for as long as the DLL is loaded.
win32::ComponentModule* loadedModule = nullptr;

const win32::ServerClass serverClasses[] = {
    {CLSID_CCheck, ostrel::kCCheckProgId, ostrel::kCCheckProgId},
};
const win32::ServerLibrary serverLibrary = {LIBID_XOstrelHeader_Check, 7, 0, L"7.0"};

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        loadedModule = new (std::nothrow) win32::ComponentModule(instance);
        return loadedModule != nullptr;
    case DLL_PROCESS_DETACH:
        // At process exit windows and COM objects are gone or going: release nothing then.
        if (reserved || !loadedModule->tryUnload()) loadedModule->abandon();
        delete loadedModule;
        loadedModule = nullptr;
        return TRUE;
    default:
        return TRUE;
    }
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_CCheck)) return CLASS_E_CLASSNOTAVAILABLE;
    return IClassFactory_QueryInterface(loadedModule->classFactory(), riid, out);
}

STDAPI DllCanUnloadNow() {
    return loadedModule->tryUnload() ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return win32::registerServer(loadedModule->instance(), serverLibrary, serverClasses);
}

STDAPI DllUnregisterServer() {
    return win32::unregisterServer(serverLibrary, serverClasses);
}
