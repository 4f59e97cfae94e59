/*
 * Builds the process-wide store and answers COM's requests for class factories and type
 * information. The factories share the `locks` counter, while KitObject keeps `objects`; tryUnload
 * needs both at zero. Type information is loaded on first request and stays cached until tryUnload
 * releases it. Neither typeInfo nor tryUnload takes the store's lock, so callers must hold it.
 */
#include "KitStore.h"

#include "HmiKitStandIn.h"
#include "KitObjects.h"
#include "TypedInvoke.h"

namespace win32 {

namespace {

// The kit's objects need no context: their state is the DLL's one store.
template <HRESULT (*Create)(REFIID, void**)> ClassFactory kitFactory(LONG& locks) {
    return {{&classFactoryVtbl},
            [](void*, REFIID riid, void** out) { return Create(riid, out); },
            nullptr,
            &locks};
}

} // namespace

KitStore::KitStore()
    : m_variablesFactory(kitFactory<createKitVariables>(locks)),
      m_fileNamesFactory(kitFactory<createKitFileNames>(locks)),
      m_errMessageFactory(kitFactory<createKitErrMessage>(locks)) {
    m_rehearsal.registerServices(m_services);
}

ITypeInfo* KitStore::typeInfo(REFIID iid) {
    // Any other IID falls through to the error-message slot, so callers must pass one of the kit's
    // three interfaces.
    ITypeInfo** slot = IsEqualIID(iid, IID_IKitVariables)   ? &m_variablesInfo
                       : IsEqualIID(iid, IID_IKitFileNames) ? &m_fileNamesInfo
                                                            : &m_errMessageInfo;
    if (!*slot) loadInterfaceTypeInfo(moduleOf(this), iid, slot);
    return *slot;
}

IClassFactory* KitStore::classFactory(REFCLSID clsid) {
    ClassFactory* factory = IsEqualCLSID(clsid, CLSID_KitVariables)    ? &m_variablesFactory
                            : IsEqualCLSID(clsid, CLSID_KitFileNames)  ? &m_fileNamesFactory
                            : IsEqualCLSID(clsid, CLSID_KitErrMessage) ? &m_errMessageFactory
                                                                       : nullptr;
    return factory ? &factory->IClassFactory_iface : nullptr;
}

bool KitStore::tryUnload() {
    if (objects != 0 || locks != 0) return false;
    // Slots are cleared as well as released, so a DLL that stays loaded after this can load its
    // type information afresh.
    for (ITypeInfo** slot : {&m_variablesInfo, &m_fileNamesInfo, &m_errMessageInfo}) {
        if (*slot) ITypeInfo_Release(*slot);
        *slot = nullptr;
    }
    return true;
}

KitStore& kitStore() {
    // Plain data only, so its end at unload runs no COM code.
    static KitStore store;
    return store;
}

} // namespace win32
