// The variable service: the host's global object, a store of values by name.

#include "HmiKitStandIn.h"
#include "KitObject.h"
#include "KitObjects.h"
#include "ostrel-check/FaultTargets.h"

namespace win32 {

namespace {

// There is no value or service pointer here: variables live in the store, so every instance sees
// the same ones, and they outlast any single object.
struct KitVariablesObject {
    IKitVariables iface;
    LONG refs;
    ITypeInfo* typeInfo;

    static constexpr const IID& kIid = IID_IKitVariables;
    static void destroy(KitVariablesObject* object) { delete object; }
};
using Base = KitObject<KitVariablesObject, IKitVariables>;

HRESULT STDMETHODCALLTYPE variables_Read(IKitVariables*, BSTR Name, VARIANT* Value) {
    if (!Value) return E_POINTER;
    // VariantInit, not VariantClear, because an out parameter may arrive uninitialised. If the
    // read fails, the caller finds VT_EMPTY.
    VariantInit(Value);
    return kitCall(IID_IKitVariables, [&](KitStore& store) {
        // Reads go through the rehearsal, where faults and counting apply. SetVariable and
        // RemoveVariable go straight to the kit's own store.
        toVariant(store.rehearsal().variables()->read(bstrToUtf8(Name)), Value);
    });
}

HRESULT STDMETHODCALLTYPE variables_SetVariable(IKitVariables*, BSTR Name, VARIANT Value) {
    return kitCall(IID_IKitVariables,
                   [&](KitStore& store) { store.kit().store().set(bstrToUtf8(Name), fromVariant(Value)); });
}

HRESULT STDMETHODCALLTYPE variables_RemoveVariable(IKitVariables*, BSTR Name) {
    return kitCall(IID_IKitVariables, [&](KitStore& store) { store.kit().store().unset(bstrToUtf8(Name)); });
}

HRESULT STDMETHODCALLTYPE variables_ReadCount(IKitVariables*, LONG* Count) {
    if (!Count) return E_POINTER;
    *Count = 0;
    return kitCall(IID_IKitVariables,
                   [&](KitStore& store) { *Count = static_cast<LONG>(store.rehearsal().variableReads()); });
}

HRESULT STDMETHODCALLTYPE variables_SetFault(IKitVariables*, BSTR Target, VARIANT_BOOL On) {
    return kitCall(IID_IKitVariables, [&](KitStore& store) {
        // VARIANT_TRUE is -1, but some callers pass 1; comparing with VARIANT_FALSE lets either
        // switch the fault on.
        if (On != VARIANT_FALSE)
            store.faults().switchOn(bstrToUtf8(Target));
        else
            store.faults().switchOff(bstrToUtf8(Target));
    });
}

// Entries follow the interface's declared order, with the inherited IUnknown and IDispatch methods
// first.
const IKitVariablesVtbl variablesVtbl = {
    Base::QueryInterface,  Base::AddRef,
    Base::Release,         Base::GetTypeInfoCount,
    Base::GetTypeInfo,     Base::GetIDsOfNames,
    Base::Invoke,          variables_Read,
    variables_SetVariable, variables_RemoveVariable,
    variables_ReadCount,   variables_SetFault,
};

} // namespace

HRESULT createKitVariables(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The kit's "variables" fault: the host has no global variable object to give.
    {
        // The inner scope releases the lock before Base::create acquires it again; holding it
        // across that call would deadlock.
        KitStore::Lock lock(kitStore());
        // The fault is tested only at creation, so objects handed out earlier keep working after
        // it is switched on.
        if (kitStore().faults().isOn(player::fault::kVariables)) return CO_E_CLASS_CREATE_FAILED;
    }
    // A failed allocation arrives in Base::create as null and comes back as E_OUTOFMEMORY.
    // Otherwise create sets the count from 0 to 1 and fills in the type information.
    return Base::create(new (std::nothrow) KitVariablesObject{{&variablesVtbl}, 0, nullptr}, riid, out);
}

} // namespace win32
