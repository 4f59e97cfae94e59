/*
 * Exposes the portable check object to COM through a hand-built vtable. createCCheckObject takes
 * the type information and library state from the module, builds the object and hands out the
 * requested interface. Calls then arrive through checkVtbl, with DispatchBase serving the IUnknown
 * and IDispatch slots and the check_ functions forwarding the rest to the portable object.
 * Exceptions are stopped at this boundary, because they must not cross a COM call.
 */
#include "CCheckObject.h"

#include "ComponentModule.h"
#include "DispatchBase.h"
#include "VariantBridge.h"
#include "XOstrelHeader_Check.h"

#include "component/CCheck.h"

#include <memory>
#include <new>

namespace win32 {

namespace {

struct CCheckObject {
    _CCheck iface;
    LONG refs;
    ITypeInfo* typeInfo;
    // Null until createCCheckObject fills it. The methods use it unchecked, so no interface
    // pointer may be handed out before that.
    std::unique_ptr<ostrel::CCheck> check;

    static constexpr const IID& kIid = IID__CCheck;
    static void destroy(CCheckObject* object) { delete object; }
};
using Base = DispatchBase<CCheckObject, _CCheck>;

CCheckObject* impl_from_ICCheck(_CCheck* iface) {
    return Base::impl(iface);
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

HRESULT STDMETHODCALLTYPE check_CloseMe(_CCheck* iface) {
    CCheckObject* object = impl_from_ICCheck(iface);
    return guarded([&] { object->check->CloseMe(); });
}

// ShowMe and Werte read their arguments only; the host's variables stay as they are.
template <class Method>
HRESULT withArguments(_CCheck* iface, short* PosX, short* PosY, short* FNr, short* Maschine,
                      BSTR* MaschineStr, Method method) {
    // Only the pointers themselves are tested. A null BSTR behind MaschineStr is valid and becomes
    // an empty prefix.
    if (!PosX || !PosY || !FNr || !Maschine || !MaschineStr) return E_POINTER;
    CCheckObject* object = impl_from_ICCheck(iface);
    return guarded([&] {
        // The portable methods take references, so they get local copies and anything they write
        // is dropped on return. The copying sits inside guarded because the string conversion can
        // throw.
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

// Slots are matched by position and must follow the interface's declared order. Werte and ShowMe
// have the same signature, so swapping them would compile and silently call the wrong one.
const _CCheckVtbl checkVtbl = {
    Base::QueryInterface, Base::AddRef,        Base::Release, Base::GetTypeInfoCount,
    Base::GetTypeInfo,    Base::GetIDsOfNames, Base::Invoke,  check_CloseMe,
    check_Werte,          check_ShowMe,
};

} // namespace

HRESULT createCCheckObject(ComponentModule& module, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    ITypeInfo* info = module.typeInfo();
    if (!info) return TYPE_E_CANTLOADLIBRARY;
    // The count starts at 1 for this function's own reference, which keeps the object alive
    // through the steps below.
    CCheckObject* object = new (std::nothrow) CCheckObject{{&checkVtbl}, 1, info, nullptr};
    if (!object) return E_OUTOFMEMORY;
    // The module's pointer is borrowed, so the object takes a reference of its own.
    ITypeInfo_AddRef(info);
    HRESULT hr = created([&] { object->check = std::make_unique<ostrel::CCheck>(module.library()); });
    if (SUCCEEDED(hr)) hr = Base::QueryInterface(&object->iface, riid, out);
    // Drops the creation reference. After a successful QueryInterface the caller's reference
    // remains; after a failure this was the last one and the object goes away.
    Base::Release(&object->iface);
    return hr;
}

} // namespace win32
