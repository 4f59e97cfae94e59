#pragma once
// What the stand-in kit keeps for the process while its DLL is loaded: the portable kit (variable
// store, picture folder, reports, faults) shared by every object of every apartment, behind a lock,
// its server locks and its class factories.

#include "ClassFactory.h"

#include "ostrel-check/FaultSwitches.h"
#include "ostrel-check/RehearsedKit.h"
#include "platform/kit/HmiKit.h"
#include "platform/runtime/ComponentRegistry.h"

#include <oaidl.h>
#include <windows.h>

namespace win32 {

class KitStore {
  public:
    KitStore();

    platform::HmiKit& kit() { return m_kit; }
    player::FaultSwitches& faults() { return m_faults; }
    // The kit's services as a rehearsal hands them over: with the faults on them, counted.
    player::RehearsedKit& rehearsal() { return m_rehearsal; }
    // The kit's file-name and error-message services under their ProgIDs.
    platform::ComponentRegistry& services() { return m_services; }

    // The vtable view of an interface of the kit's type library; null when it cannot be read.
    ITypeInfo* typeInfo(REFIID iid);
    // The class factory of one of the kit's classes; null for any other class.
    IClassFactory* classFactory(REFCLSID clsid);

    LONG objects{0};
    LONG locks{0};
    // Lets go of the type information once nothing uses it any more.
    bool tryUnload();

    // Holds the store's lock for one scope.
    class Lock {
      public:
        explicit Lock(KitStore& store) : m_store(store) { AcquireSRWLockExclusive(&m_store.m_lock); }
        ~Lock() { ReleaseSRWLockExclusive(&m_store.m_lock); }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        KitStore& m_store;
    };

  private:
    SRWLOCK m_lock = SRWLOCK_INIT;
    player::FaultSwitches m_faults;
    platform::HmiKit m_kit{""};
    player::RehearsedKit m_rehearsal{m_kit, m_faults};
    platform::ComponentRegistry m_services;
    ITypeInfo* m_variablesInfo{nullptr};
    ITypeInfo* m_fileNamesInfo{nullptr};
    ITypeInfo* m_errMessageInfo{nullptr};
    ClassFactory m_variablesFactory;
    ClassFactory m_fileNamesFactory;
    ClassFactory m_errMessageFactory;
};

// The one store of the loaded kit DLL.
KitStore& kitStore();

} // namespace win32
