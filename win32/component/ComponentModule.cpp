/*
 * Creates the library's shared state on demand and tears it down when COM asks whether the DLL may
 * go.
 */
#include "ComponentModule.h"

#include "CCheckObject.h"

#include "TypedInvoke.h"
#include "WindowsHost.h"
#include "XOstrelHeader_Check.h"

namespace win32 {

ComponentModule::ComponentModule(HINSTANCE instance) : m_instance(instance) {
    m_factory.IClassFactory_iface.lpVtbl = &classFactoryVtbl;
    m_factory.create = [](void* module, REFIID riid, void** out) {
        return createCCheckObject(*static_cast<ComponentModule*>(module), riid, out);
    };
    // The factory keeps pointers into this object, so it must stay at one address.
    m_factory.context = this;
    m_factory.locks = &m_locks;
}

ComponentModule::~ComponentModule() {
    tryUnload();
}

ostrel::LoadedLibrary& ComponentModule::library() {
    if (!m_library) {
        // The library refers to the host, so the host is made first and tryUnload destroys it
        // last.
        if (!m_host) m_host = std::make_unique<WindowsHost>(m_instance);
        m_library = std::make_unique<ostrel::LoadedLibrary>(*m_host);
    }
    return *m_library;
}

ITypeInfo* ComponentModule::typeInfo() {
    // The result is borrowed; callers that keep it must add a reference. A failed load is tried
    // again on the next call.
    if (!m_typeInfo) loadInterfaceTypeInfo(m_instance, IID__CCheck, &m_typeInfo);
    return m_typeInfo;
}

IClassFactory* ComponentModule::classFactory() {
    return &m_factory.IClassFactory_iface;
}

bool ComponentModule::tryUnload() {
    if (m_locks != 0) return false;
    if (m_library) {
        if (!m_library->canUnload()) return false;
        ostrel::CheckForm* window = m_library->existingWindow();
        if (window && window->isLoaded()) return false;
    }
    // Everything is reset to null, so a later request simply builds it anew.
    m_library.reset();
    m_host.reset();
    if (m_typeInfo) ITypeInfo_Release(m_typeInfo);
    m_typeInfo = nullptr;
    return true;
}

void ComponentModule::abandon() {
    (void)m_library.release();
    (void)m_host.release();
    // Cleared without a release, so the destructor's tryUnload finds nothing to let go.
    m_typeInfo = nullptr;
}

} // namespace win32
