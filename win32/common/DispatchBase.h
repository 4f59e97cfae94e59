#pragma once
// The IUnknown and IDispatch part of a COM object with a dual interface, shared by both servers'
// objects. An object is a standard-layout struct with its embedded interface `iface`, its reference
// count `refs` and its type information `typeInfo` (one reference held); Object::kIid names the
// interface and Object::destroy frees the object once its last reference is gone.

#include "TypedInvoke.h"

#include <oleauto.h>
#include <windows.h>

#include <cstddef>
#include <type_traits>

namespace win32 {

template <class Object, class Interface> struct DispatchBase {
    static Object* impl(Interface* iface) {
        static_assert(std::is_standard_layout_v<Object>);
        return reinterpret_cast<Object*>(reinterpret_cast<char*>(iface) - offsetof(Object, iface));
    }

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
        if (count > 0 && (!names || !ids))
            return E_INVALIDARG; // the platform's lookup would read through them
        return DispGetIDsOfNames(impl(iface)->typeInfo, names, count, ids);
    }

    static HRESULT STDMETHODCALLTYPE Invoke(Interface* iface, DISPID member, REFIID riid, LCID, WORD flags,
                                            DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                            UINT* argumentError) {
        if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
        return invokeTyped(impl(iface)->typeInfo, iface, member, flags, params, result, exception,
                           argumentError);
    }
};

} // namespace win32
