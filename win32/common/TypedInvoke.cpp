#include "TypedInvoke.h"

#include <oleauto.h>

#include <memory>
#include <new>
#include <vector>

namespace win32 {

namespace {

// The method `member` that `flags` asks for; null when the type has none.
FUNCDESC* findFunction(ITypeInfo* info, DISPID member, WORD flags) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(ITypeInfo_GetTypeAttr(info, &attributes))) return nullptr;
    FUNCDESC* found = nullptr;
    for (UINT i = 0; i < attributes->cFuncs && !found; ++i) {
        FUNCDESC* function = nullptr;
        if (FAILED(ITypeInfo_GetFuncDesc(info, i, &function))) continue;
        if (function->memid == member && (static_cast<WORD>(function->invkind) & flags) != 0)
            found = function;
        else
            ITypeInfo_ReleaseFuncDesc(info, function);
    }
    ITypeInfo_ReleaseTypeAttr(info, attributes);
    return found;
}

// The parameters a caller passes: the result ([retval]) and locale ([lcid]) come from the type information.
UINT passedParameters(const FUNCDESC& function) {
    UINT count = 0;
    for (SHORT i = 0; i < function.cParams; ++i)
        if (!(function.lprgelemdescParam[i].paramdesc.wParamFlags & (PARAMFLAG_FRETVAL | PARAMFLAG_FLCID)))
            ++count;
    return count;
}

bool coercible(VARTYPE type) {
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_BOOL:
    case VT_UI1:
    case VT_CY:
    case VT_DATE:
    case VT_VARIANT:
    case VT_DISPATCH:
        return true;
    default:
        return false;
    }
}

// A type that a VARIANT may hold at all; anything else the platform refuses as a bad variant type.
bool isVariantType(VARTYPE type) {
    const VARTYPE modifiers = type & static_cast<VARTYPE>(~VT_TYPEMASK);
    if (modifiers & static_cast<VARTYPE>(~(VT_BYREF | VT_ARRAY))) return false;
    switch (type & VT_TYPEMASK) {
    case VT_EMPTY:
    case VT_NULL:
        return modifiers == 0;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_VARIANT:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_RECORD:
        return true;
    default:
        return false;
    }
}

// A single value that the platform's conversions take (by value or by one reference); arrays,
// records and a Variant by value do not convert to a parameter's type.
bool isConvertibleValue(VARTYPE type) {
    const VARTYPE base = type & VT_TYPEMASK;
    return !(type & VT_ARRAY) && base != VT_RECORD && base != VT_VARIANT;
}

// Whether the platform's conversions may read the argument: they follow its references without
// checking them (a null one faults inside them), so the refusals come first, with the platform's
// answers: a null reference does not match the parameter, a Variant referring to a Variant
// reference is an invalid argument.
HRESULT checkReadable(const VARIANTARG& given) {
    const VARIANT* value = &given;
    if (V_VT(value) == (VT_BYREF | VT_VARIANT)) {
        if (!V_VARIANTREF(value)) return DISP_E_TYPEMISMATCH;
        value = V_VARIANTREF(value);
        if (V_VT(value) == (VT_BYREF | VT_VARIANT)) return E_INVALIDARG;
    }
    if (!isVariantType(V_VT(value))) return DISP_E_BADVARTYPE;
    if ((V_VT(value) & VT_BYREF) && !V_BYREF(value)) return DISP_E_TYPEMISMATCH;
    if (!isConvertibleValue(V_VT(value))) return DISP_E_TYPEMISMATCH;
    return S_OK;
}

// A failed conversion as the caller learns it: a value out of the parameter's range and a bad type
// keep their own answers, anything else does not match the parameter.
HRESULT conversionRefusal(HRESULT hr) {
    if (SUCCEEDED(hr) || hr == DISP_E_OVERFLOW || hr == DISP_E_BADVARTYPE || hr == E_INVALIDARG ||
        hr == E_OUTOFMEMORY)
        return hr;
    return DISP_E_TYPEMISMATCH;
}

// The caller's variable gets the value, in the variable's own type where it converts.
void writeBack(VARIANTARG& target, const VARIANT& value) {
    VARIANT converted;
    VariantInit(&converted);
    if (V_VT(&target) == (VT_BYREF | VT_VARIANT)) {
        VARIANT* variable = V_VARIANTREF(&target);
        if (!variable || (V_VT(variable) & VT_BYREF)) return;
        if (V_VT(variable) == VT_EMPTY ||
            FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, V_VT(variable))))
            if (FAILED(VariantCopy(&converted, const_cast<VARIANT*>(&value)))) return;
        VariantClear(variable);
        *variable = converted;
        return;
    }
    VARTYPE type = static_cast<VARTYPE>(V_VT(&target) & ~VT_BYREF);
    if (!V_BYREF(&target) || FAILED(VariantChangeType(&converted, const_cast<VARIANT*>(&value), 0, type)))
        return;
    switch (type) {
    case VT_I2:
        *V_I2REF(&target) = V_I2(&converted);
        break;
    case VT_I4:
        *V_I4REF(&target) = V_I4(&converted);
        break;
    case VT_R4:
        *V_R4REF(&target) = V_R4(&converted);
        break;
    case VT_R8:
        *V_R8REF(&target) = V_R8(&converted);
        break;
    case VT_BOOL:
        *V_BOOLREF(&target) = V_BOOL(&converted);
        break;
    case VT_UI1:
        *V_UI1REF(&target) = V_UI1(&converted);
        break;
    case VT_BSTR:
        SysFreeString(*V_BSTRREF(&target));
        *V_BSTRREF(&target) = V_BSTR(&converted);
        return; // the string now belongs to the caller
    default:
        break;
    }
    VariantClear(&converted);
}

HRESULT invokeCoerced(ITypeInfo* info, void* instance, DISPID member, WORD flags, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    auto release = [info](FUNCDESC* found) { ITypeInfo_ReleaseFuncDesc(info, found); };
    std::unique_ptr<FUNCDESC, decltype(release)> function(findFunction(info, member, flags), release);
    // Unknown members and properties: the type information gives the platform's answer.
    if (!function)
        return ITypeInfo_Invoke(info, instance, member, flags, params, result, exception, argumentError);

    const UINT count = params->cArgs;
    HRESULT hr = S_OK;
    if (params->cNamedArgs != 0)
        hr = DISP_E_NONAMEDARGS;
    else if (count != passedParameters(*function))
        hr = DISP_E_BADPARAMCOUNT;
    if (FAILED(hr)) return hr;

    std::vector<VARIANTARG> passed(params->rgvarg, params->rgvarg + count);
    std::vector<VARIANT> coerced(count);
    std::vector<bool> referenced(count, false);
    for (auto& value : coerced)
        VariantInit(&value);

    for (UINT parameter = 0; parameter < count && SUCCEEDED(hr); ++parameter) {
        const UINT slot = count - 1 - parameter; // arguments come last to first
        const TYPEDESC& declared = function->lprgelemdescParam[parameter].tdesc;
        const bool byReference = declared.vt == VT_PTR;
        const VARTYPE type = byReference ? declared.lptdesc->vt : declared.vt;
        const VARIANTARG& given = params->rgvarg[slot];
        bool exact =
            byReference ? V_VT(&given) == (VT_BYREF | type) : (V_VT(&given) == type || type == VT_VARIANT);
        if (exact || !coercible(type)) continue;

        hr = checkReadable(given);
        if (SUCCEEDED(hr)) {
            VARIANT source;
            VariantInit(&source);
            hr = VariantCopyInd(&source, const_cast<VARIANTARG*>(&given)); // not written
            if (SUCCEEDED(hr)) {
                if (type == VT_VARIANT)
                    hr = VariantCopy(&coerced[slot], &source);
                else
                    hr = conversionRefusal(VariantChangeType(&coerced[slot], &source, 0, type));
            }
            VariantClear(&source);
        }
        if (FAILED(hr)) {
            if (argumentError) *argumentError = slot;
            break;
        }
        if (byReference) {
            VariantInit(&passed[slot]);
            V_VT(&passed[slot]) = static_cast<VARTYPE>(VT_BYREF | type);
            if (type == VT_VARIANT)
                V_VARIANTREF(&passed[slot]) = &coerced[slot];
            else
                V_BYREF(&passed[slot]) = &V_I4(&coerced[slot]); // the value's storage, whatever its type
            referenced[slot] = (V_VT(&given) & VT_BYREF) != 0;
        } else {
            passed[slot] = coerced[slot]; // still owned by `coerced`
        }
    }

    if (SUCCEEDED(hr)) {
        DISPPARAMS call{passed.data(), nullptr, count, 0};
        hr = ITypeInfo_Invoke(info, instance, member, flags, &call, result, exception, argumentError);
        if (SUCCEEDED(hr))
            for (UINT slot = 0; slot < count; ++slot)
                if (referenced[slot]) writeBack(params->rgvarg[slot], coerced[slot]);
    }
    for (auto& value : coerced)
        VariantClear(&value);
    return hr;
}

} // namespace

HRESULT invokeTyped(ITypeInfo* info, void* instance, DISPID member, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
    if (!info || !params) return E_INVALIDARG;
    if (params->cArgs > 0 && !params->rgvarg) return E_INVALIDARG;
    // The objects' own methods catch what they throw; what is left is the coercion's own memory.
    try {
        return invokeCoerced(info, instance, member, flags, params, result, exception, argumentError);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT loadInterfaceTypeInfo(HMODULE module, REFIID iid, ITypeInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    ITypeLib* library = nullptr;
    HRESULT hr = LoadTypeLibEx(modulePath(module).c_str(), REGKIND_NONE, &library);
    if (FAILED(hr)) return hr;
    ITypeInfo* found = nullptr;
    hr = ITypeLib_GetTypeInfoOfGuid(library, iid, &found);
    ITypeLib_Release(library);
    if (FAILED(hr)) return hr;

    // A dual interface answers with its dispatch view; calls go through the vtable view.
    TYPEATTR* attributes = nullptr;
    hr = ITypeInfo_GetTypeAttr(found, &attributes);
    if (FAILED(hr)) {
        ITypeInfo_Release(found);
        return hr;
    }
    bool dispatchView = attributes->typekind == TKIND_DISPATCH && (attributes->wTypeFlags & TYPEFLAG_FDUAL);
    ITypeInfo_ReleaseTypeAttr(found, attributes);
    if (!dispatchView) {
        *info = found;
        return S_OK;
    }
    HREFTYPE vtableView = 0;
    hr = ITypeInfo_GetRefTypeOfImplType(found, static_cast<UINT>(-1), &vtableView);
    if (SUCCEEDED(hr)) hr = ITypeInfo_GetRefTypeInfo(found, vtableView, info);
    ITypeInfo_Release(found);
    return hr;
}

HMODULE moduleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCWSTR>(address), &module);
    return module;
}

std::wstring modulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

} // namespace win32
