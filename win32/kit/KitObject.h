#pragma once
// The IUnknown and IDispatch part that the kit's objects share. An object is a struct whose first
// members are its embedded interface `iface`, its reference count `refs` and its type information
// `typeInfo`; Object::kIid names the interface and Object::destroy frees it.

#include "KitStore.h"
#include "TypedInvoke.h"

#include "VariantBridge.h"

#include <oleauto.h>

#include <new>

namespace win32 {

template <class Object, class Interface> struct KitObject {
    static Object* impl(Interface* iface) { return reinterpret_cast<Object*>(iface); }

    static HRESULT STDMETHODCALLTYPE QueryInterface(Interface* iface, REFIID riid, void** out) {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) &&
            !IsEqualIID(riid, Object::kIid))
            return E_NOINTERFACE;
        *out = iface;
        AddRef(iface);
        return S_OK;
    }

    static ULONG STDMETHODCALLTYPE AddRef(Interface* iface) {
        return static_cast<ULONG>(InterlockedIncrement(&impl(iface)->refs));
    }

    static ULONG STDMETHODCALLTYPE Release(Interface* iface) {
        Object* object = impl(iface);
        LONG refs = InterlockedDecrement(&object->refs);
        if (refs == 0) {
            ITypeInfo_Release(object->typeInfo);
            Object::destroy(object);
            InterlockedDecrement(&kitStore().objects);
        }
        return static_cast<ULONG>(refs);
    }

    static HRESULT STDMETHODCALLTYPE GetTypeInfoCount(Interface*, UINT* count) {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }

    static HRESULT STDMETHODCALLTYPE GetTypeInfo(Interface* iface, UINT index, LCID, ITypeInfo** info) {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        *info = impl(iface)->typeInfo;
        ITypeInfo_AddRef(*info);
        return S_OK;
    }

    static HRESULT STDMETHODCALLTYPE GetIDsOfNames(Interface* iface, REFIID riid, LPOLESTR* names, UINT count,
                                                   LCID, DISPID* ids) {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        return DispGetIDsOfNames(impl(iface)->typeInfo, names, count, ids);
    }

    static HRESULT STDMETHODCALLTYPE Invoke(Interface* iface, DISPID member, REFIID riid, LCID, WORD flags,
                                            DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                            UINT* argumentError) {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        return invokeTyped(impl(iface)->typeInfo, iface, member, flags, params, result, exception,
                           argumentError);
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
        HRESULT hr = QueryInterface(&object->iface, riid, out);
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
