#pragma once
// The loaded component library: what the DLL keeps from its first use until COM unloads it (the
// host, the component's module state and window object, the type information), its server locks
// and its class factory.

#include "ClassFactory.h"

#include "component/LoadedLibrary.h"

#include <oaidl.h>
#include <windows.h>

#include <memory>

namespace win32 {

class WindowsHost;

class ComponentModule {
  public:
    explicit ComponentModule(HINSTANCE instance);
    ~ComponentModule();
    ComponentModule(const ComponentModule&) = delete;
    ComponentModule& operator=(const ComponentModule&) = delete;

    HINSTANCE instance() const { return m_instance; }

    // Made on first use; may throw.
    ostrel::LoadedLibrary& library();
    // The vtable view of _CCheck; null when the embedded type library cannot be read.
    ITypeInfo* typeInfo();
    IClassFactory* classFactory();

    // DllCanUnloadNow: true, after letting go of everything, only while no object lives, no lock
    // is held and no window is on screen (its window procedure lives in this DLL).
    bool tryUnload();
    // The process is ending: nothing may be released any more.
    void abandon();

  private:
    HINSTANCE m_instance;
    LONG m_locks{0};
    std::unique_ptr<WindowsHost> m_host;
    std::unique_ptr<ostrel::LoadedLibrary> m_library;
    ITypeInfo* m_typeInfo{nullptr};
    ClassFactory m_factory{};
};

} // namespace win32
