#include "CCheckObject.h"

#include "ComponentModule.h"
#include "TypedInvoke.h"
#include "VariantBridge.h"
#include "XOstrelHeader_Check.h"

#include "component/CCheck.h"

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace win32 {

namespace {

struct CCheckObject {
    _CCheck _CCheck_iface;
    LONG refs;
    ITypeInfo* typeInfo;
    std::unique_ptr<ostrel::CCheck> check;
};
static_assert(std::is_standard_layout_v<CCheckObject>);

CCheckObject* impl_from_ICCheck(_CCheck* iface) {
    return reinterpret_cast<CCheckObject*>(reinterpret_cast<char*>(iface) -
                                           offsetof(CCheckObject, _CCheck_iface));
}

// No failure reaches the host: whatever escapes the portable code ends the call here, as a success.
template <class Call> HRESULT guarded(Call call) {
    try {
        call();
    } catch (...) {
    }
    return S_OK;
}

// A new object that cannot be made is the class factory's failure, told to the creator.
template <class Make> HRESULT created(Make make) {
    try {
        make();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT STDMETHODCALLTYPE check_QueryInterface(_CCheck* iface, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch) && !IsEqualIID(riid, IID__CCheck))
        return E_NOINTERFACE;
    *out = iface;
    _CCheck_AddRef(iface);
    return S_OK;
}

ULONG STDMETHODCALLTYPE check_AddRef(_CCheck* iface) {
    return static_cast<ULONG>(InterlockedIncrement(&impl_from_ICCheck(iface)->refs));
}

ULONG STDMETHODCALLTYPE check_Release(_CCheck* iface) {
    CCheckObject* object = impl_from_ICCheck(iface);
    LONG refs = InterlockedDecrement(&object->refs);
    if (refs == 0) {
        ITypeInfo_Release(object->typeInfo);
        delete object;
    }
    return static_cast<ULONG>(refs);
}

HRESULT STDMETHODCALLTYPE check_GetTypeInfoCount(_CCheck*, UINT* count) {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE check_GetTypeInfo(_CCheck* iface, UINT index, LCID, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    *info = impl_from_ICCheck(iface)->typeInfo;
    ITypeInfo_AddRef(*info);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE check_GetIDsOfNames(_CCheck* iface, REFIID riid, LPOLESTR* names, UINT count, LCID,
                                              DISPID* ids) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    if (count > 0 && (!names || !ids)) return E_INVALIDARG; // the platform's lookup would read through them
    return DispGetIDsOfNames(impl_from_ICCheck(iface)->typeInfo, names, count, ids);
}

HRESULT STDMETHODCALLTYPE check_Invoke(_CCheck* iface, DISPID member, REFIID riid, LCID, WORD flags,
                                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                       UINT* argumentError) {
    if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return invokeTyped(impl_from_ICCheck(iface)->typeInfo, iface, member, flags, params, result, exception,
                       argumentError);
}

HRESULT STDMETHODCALLTYPE check_CloseMe(_CCheck* iface) {
    CCheckObject* object = impl_from_ICCheck(iface);
    return guarded([&] { object->check->CloseMe(); });
}

// ShowMe and Werte read their arguments only; the host's variables stay as they are.
template <class Method>
HRESULT withArguments(_CCheck* iface, short* PosX, short* PosY, short* FNr, short* Maschine,
                      BSTR* MaschineStr, Method method) {
    if (!PosX || !PosY || !FNr || !Maschine || !MaschineStr) return E_POINTER;
    CCheckObject* object = impl_from_ICCheck(iface);
    return guarded([&] {
        int16_t x = *PosX, y = *PosY, fault = *FNr, machine = *Maschine;
        std::string prefix = bstrToUtf8(*MaschineStr);
        method(*object->check, x, y, fault, machine, prefix);
    });
}

HRESULT STDMETHODCALLTYPE check_Werte(_CCheck* iface, short* PosX, short* PosY, short* FNr, short* Maschine,
                                      BSTR* MaschineStr) {
    return withArguments(iface, PosX, PosY, FNr, Maschine, MaschineStr,
                         [](ostrel::CCheck& check, int16_t& x, int16_t& y, int16_t& fault, int16_t& machine,
                            std::string& prefix) { check.Werte(x, y, fault, machine, prefix); });
}

HRESULT STDMETHODCALLTYPE check_ShowMe(_CCheck* iface, short* PosX, short* PosY, short* FNr, short* Maschine,
                                       BSTR* MaschineStr) {
    return withArguments(iface, PosX, PosY, FNr, Maschine, MaschineStr,
                         [](ostrel::CCheck& check, int16_t& x, int16_t& y, int16_t& fault, int16_t& machine,
                            std::string& prefix) { check.ShowMe(x, y, fault, machine, prefix); });
}

const _CCheckVtbl checkVtbl = {
    check_QueryInterface, check_AddRef,        check_Release, check_GetTypeInfoCount,
    check_GetTypeInfo,    check_GetIDsOfNames, check_Invoke,  check_CloseMe,
    check_Werte,          check_ShowMe,
};

} // namespace

HRESULT createCCheckObject(ComponentModule& module, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ITypeInfo* info = module.typeInfo();
    if (!info) return TYPE_E_CANTLOADLIBRARY;
    CCheckObject* object = new (std::nothrow) CCheckObject{{&checkVtbl}, 1, info, nullptr};
    if (!object) return E_OUTOFMEMORY;
    ITypeInfo_AddRef(info);
    HRESULT hr = created([&] { object->check = std::make_unique<ostrel::CCheck>(module.library()); });
    if (SUCCEEDED(hr)) hr = _CCheck_QueryInterface(&object->_CCheck_iface, riid, out);
    _CCheck_Release(&object->_CCheck_iface);
    return hr;
}

} // namespace win32
