/*
 * Translates values and errors between COM and the platform's runtime, in both directions.
 * fromVariant and toVariant convert one value at a time and throw a type mismatch where the other
 * side has no counterpart. failureFromInvoke turns a failed call's HRESULT into a numbered
 * failure, and reportFailure turns a failure back into an HRESULT. Numbers from 1 to 0xFFFF travel
 * in the low word of a FACILITY_CONTROL code, while negative numbers are complete HRESULTs.
 * Nothing is kept between calls here, but reportFailure sets the calling thread's COM error
 * object.
 */
#include "VariantBridge.h"

#include "DispatchObject.h"

#include "platform/utf16/Utf16.h"

#include <oleauto.h>

#include <memory>

namespace win32 {

using platform::Failure;
using platform::Variant;

namespace {
constexpr int32_t kOutOfMemory = 7;
constexpr int32_t kWrongArgumentCount = 450;
constexpr int32_t kArgumentNotOptional = 449;
} // namespace

std::string bstrToUtf8(const wchar_t* bstr) {
    if (!bstr) return {};
    // SysStringLen reads the length stored ahead of the characters, so embedded nulls are counted
    // and the pointer must be a real BSTR, not a plain wide literal.
    return platform::toUtf8(std::wstring_view(bstr, SysStringLen(const_cast<BSTR>(bstr))));
}

Variant fromVariant(const VARIANT& given) {
    const VARIANT* value = &given;
    while (V_VT(value) == (VT_BYREF | VT_VARIANT))
        value = V_VARIANTREF(value);
    // What is still by reference here points to a typed variable, such as VT_BYREF | VT_I4.
    // VariantCopyInd makes an owned copy without the flag, so the recursive call goes straight to
    // the switch.
    if (V_VT(value) & VT_BYREF) {
        VARIANT plain;
        VariantInit(&plain);
        if (FAILED(VariantCopyInd(&plain, const_cast<VARIANT*>(value))))
            throw Failure::standard(platform::kTypeMismatch);
        Variant converted;
        // The copy owns its string or object reference, so it has to be cleared on the throwing
        // path too.
        try {
            converted = fromVariant(plain);
        } catch (...) {
            VariantClear(&plain);
            throw;
        }
        VariantClear(&plain);
        return converted;
    }
    switch (V_VT(value)) {
    case VT_EMPTY:
        return Variant();
    case VT_NULL:
        return Variant::null();
    case VT_I2:
        return Variant(static_cast<int16_t>(V_I2(value)));
    case VT_UI1:
        return Variant(static_cast<int16_t>(V_UI1(value)));
    case VT_I4:
        return Variant(static_cast<int32_t>(V_I4(value)));
    case VT_R4:
        return Variant(V_R4(value));
    case VT_R8:
        return Variant(V_R8(value));
    case VT_BOOL:
        return Variant(V_BOOL(value) != VARIANT_FALSE);
    case VT_BSTR:
        return Variant(bstrToUtf8(V_BSTR(value)));
    case VT_DISPATCH:
        // A null pointer stays an object value that refers to nothing, which is distinct from
        // Empty.
        if (!V_DISPATCH(value)) return Variant(std::shared_ptr<platform::Dispatchable>());
        return Variant(
            std::shared_ptr<platform::Dispatchable>(std::make_shared<DispatchObject>(V_DISPATCH(value))));
    // These types have no case of their own and become doubles. A VT_UI4 of 4294967295, too large
    // for a signed 32-bit integer, is kept exactly this way.
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: {
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(value), 0, VT_R8)))
            throw Failure::standard(platform::kTypeMismatch);
        return Variant(V_R8(&number));
    }
    default:
        throw Failure::standard(platform::kTypeMismatch);
    }
}

// Old contents of `out` are overwritten without being released, so it must hold nothing that needs
// clearing. Afterwards it owns its string or object reference, and the caller has to clear it.
void toVariant(const Variant& value, VARIANT* out) {
    switch (value.type()) {
    case platform::VariantType::Empty:
        V_VT(out) = VT_EMPTY;
        return;
    case platform::VariantType::Null:
        V_VT(out) = VT_NULL;
        return;
    case platform::VariantType::Integer:
        V_VT(out) = VT_I2;
        V_I2(out) = value.asInteger();
        return;
    case platform::VariantType::Long:
        V_VT(out) = VT_I4;
        V_I4(out) = value.asLong();
        return;
    case platform::VariantType::Single:
        V_VT(out) = VT_R4;
        V_R4(out) = value.asSingle();
        return;
    case platform::VariantType::Double:
        V_VT(out) = VT_R8;
        V_R8(out) = value.asDouble();
        return;
    case platform::VariantType::Boolean:
        V_VT(out) = VT_BOOL;
        V_BOOL(out) = value.asBoolean() ? VARIANT_TRUE : VARIANT_FALSE;
        return;
    case platform::VariantType::String: {
        std::wstring text = platform::toUtf16(value.asString());
        BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        // The type is set only after this check, so a failed allocation never leaves a VT_BSTR
        // with a stray pointer.
        if (!copy) throw Failure::standard(kOutOfMemory);
        V_VT(out) = VT_BSTR;
        V_BSTR(out) = copy;
        return;
    }
    case platform::VariantType::Object: {
        // The cast gives null both for an empty object value and for an object that is not a
        // DispatchObject; only the second is an error.
        auto* com = dynamic_cast<DispatchObject*>(value.asObject().get());
        if (value.asObject() && !com) throw Failure::standard(platform::kTypeMismatch);
        V_VT(out) = VT_DISPATCH;
        V_DISPATCH(out) = com ? com->object() : nullptr;
        if (V_DISPATCH(out)) IDispatch_AddRef(V_DISPATCH(out));
        return;
    }
    }
    throw Failure::standard(platform::kTypeMismatch);
}

Failure failureFromInvoke(HRESULT hr, EXCEPINFO& exception) {
    switch (hr) {
    case DISP_E_EXCEPTION: {
        // The called object may postpone filling in the details, so this has to run before any
        // field is read.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        HRESULT code = exception.scode;
        int32_t number = exception.wCode;
        if (number == 0) {
            // With wCode 0, an scode of 0x800A000D gives 13, whereas 0x80004005 is kept whole as
            // -2147467259.
            if (HRESULT_FACILITY(code) == FACILITY_CONTROL)
                number = code & 0xFFFF;
            else
                number = static_cast<int32_t>(code);
        }
        std::string description = bstrToUtf8(exception.bstrDescription);
        if (description.empty()) description = platform::standardDescription(number);
        return Failure(number, description, bstrToUtf8(exception.bstrSource));
    }
    case DISP_E_MEMBERNOTFOUND:
    case DISP_E_UNKNOWNNAME:
        return Failure::standard(platform::kNotSupported);
    case DISP_E_TYPEMISMATCH:
        return Failure::standard(platform::kTypeMismatch);
    case DISP_E_OVERFLOW:
        return Failure::standard(platform::kOverflow);
    case DISP_E_BADPARAMCOUNT:
        return Failure(kWrongArgumentCount, "Wrong number of arguments or invalid property assignment");
    case DISP_E_PARAMNOTOPTIONAL:
        return Failure(kArgumentNotOptional, "Argument not optional");
    case E_OUTOFMEMORY:
        return Failure(kOutOfMemory, "Out of memory");
    default:
        return Failure(static_cast<int32_t>(hr), "Automation error");
    }
}

HRESULT reportFailure(const Failure& failure, REFIID iid) {
    ICreateErrorInfo* creator = nullptr;
    if (SUCCEEDED(CreateErrorInfo(&creator))) {
        std::wstring description = platform::toUtf16(failure.description());
        std::wstring source = platform::toUtf16(failure.source());
        ICreateErrorInfo_SetGUID(creator, iid);
        ICreateErrorInfo_SetDescription(creator, description.data());
        ICreateErrorInfo_SetSource(creator, source.data());
        IErrorInfo* info = nullptr;
        if (SUCCEEDED(
                ICreateErrorInfo_QueryInterface(creator, IID_IErrorInfo, reinterpret_cast<void**>(&info)))) {
            // SetErrorInfo takes its own reference, so the local ones are released afterwards.
            SetErrorInfo(0, info);
            IErrorInfo_Release(info);
        }
        ICreateErrorInfo_Release(creator);
    }
    int32_t number = failure.number();
    // 13 becomes 0x800A000D, the reverse of the unpacking in failureFromInvoke. Zero and numbers
    // above 0xFFFF fit neither form and end as E_FAIL, so the caller still sees a failure.
    if (number > 0 && number <= 0xFFFF) return MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, number);
    if (number < 0) return static_cast<HRESULT>(number);
    return E_FAIL;
}

} // namespace win32
