#include "KitStore.h"

#include "HmiKitStandIn.h"
#include "TypedInvoke.h"

namespace win32 {

KitStore::KitStore() {
    m_kit.registerServices(m_services);
}

ITypeInfo* KitStore::typeInfo(REFIID iid) {
    ITypeInfo** slot = IsEqualIID(iid, IID_IKitVariables)   ? &m_variablesInfo
                       : IsEqualIID(iid, IID_IKitFileNames) ? &m_fileNamesInfo
                                                            : &m_errMessageInfo;
    if (!*slot) loadInterfaceTypeInfo(moduleOf(this), iid, slot);
    return *slot;
}

bool KitStore::tryUnload() {
    if (objects != 0 || locks != 0) return false;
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
