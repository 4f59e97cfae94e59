#pragma once
// What the kit's objects share beyond IUnknown and IDispatch (DispatchBase, which describes an
// object): their type information from the kit's store, and the store's count of live objects.

#include "DispatchBase.h"
#include "KitStore.h"

#include "VariantBridge.h"

#include <oleauto.h>

#include <new>

namespace win32 {

template <class Object, class Interface> struct KitObject : DispatchBase<Object, Interface> {
    using Dispatch = DispatchBase<Object, Interface>;

    // The kit counts its live objects, for DllCanUnloadNow.
    static ULONG STDMETHODCALLTYPE Release(Interface* iface) {
        ULONG refs = Dispatch::Release(iface);
        if (refs == 0) InterlockedDecrement(&kitStore().objects);
        return refs;
    }

    // A fresh object with one reference, asked for `riid`.
    static HRESULT create(Object* object, REFIID riid, void** out) {
        if (!object) return E_OUTOFMEMORY;
        object->refs = 1;
        {
            KitStore::Lock lock(kitStore());
            object->typeInfo = kitStore().typeInfo(Object::kIid);
        }
        if (!object->typeInfo) {
            Object::destroy(object);
            return TYPE_E_CANTLOADLIBRARY;
        }
        ITypeInfo_AddRef(object->typeInfo);
        InterlockedIncrement(&kitStore().objects);
        HRESULT hr = Dispatch::QueryInterface(&object->iface, riid, out);
        Release(&object->iface);
        return hr;
    }
};

// Runs one method of the kit under the store's lock; a failure goes to the caller as error information.
template <class Call> HRESULT kitCall(REFIID iid, Call call) {
    try {
        KitStore::Lock lock(kitStore());
        call(kitStore());
        return S_OK;
    } catch (const platform::Failure& failure) {
        return reportFailure(failure, iid);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

} // namespace win32
