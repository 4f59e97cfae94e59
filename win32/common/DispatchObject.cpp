/*
 * Reaches a COM object's members by name: dispatchId asks the object for the member's number,
 * toVariant converts the platform values, and the local invoke makes the one IDispatch call that
 * methods, property reads and property writes share. A failed call leaves as a thrown Failure, so
 * callers see no HRESULT. CallArguments clears the converted values even when such a throw unwinds
 * the call.
 */
#include "DispatchObject.h"

#include "VariantBridge.h"

#include "platform/utf16/Utf16.h"

#include <oleauto.h>

#include <vector>

namespace win32 {

using platform::Failure;
using platform::Variant;

namespace {

// Owns the VARIANTs of one call.
struct CallArguments {
    explicit CallArguments(size_t count) : values(count), references(count) {
        for (auto& value : values)
            VariantInit(&value);
    }
    ~CallArguments() {
        for (auto& value : values)
            VariantClear(&value);
    }
    std::vector<VARIANT> values;
    // Not cleared, as the entries own nothing: in a method call each points into `values`, so
    // neither vector may be resized until the call is over.
    std::vector<VARIANT> references;
};

Variant invoke(IDispatch* object, DISPID id, WORD flags, DISPPARAMS& params) {
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    HRESULT hr = IDispatch_Invoke(object, id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result,
                                  &exception, &argumentError);
    if (FAILED(hr)) {
        // The failure is built while the exception's strings still exist. They belong to the
        // caller of Invoke, and SysFreeString ignores the null ones.
        Failure failure = failureFromInvoke(hr, exception);
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw failure;
    }
    Variant value;
    // A conversion that throws must not leak the string or object reference the result may hold.
    try {
        value = fromVariant(result);
    } catch (...) {
        VariantClear(&result);
        throw;
    }
    VariantClear(&result);
    return value;
}

} // namespace

DispatchObject::DispatchObject(IDispatch* object) : m_object(object) {
    IDispatch_AddRef(m_object);
}

DispatchObject::~DispatchObject() {
    IDispatch_Release(m_object);
}

DISPID DispatchObject::dispatchId(std::string_view name) {
    std::wstring wide = platform::toUtf16(name);
    LPOLESTR names[] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(IDispatch_GetIDsOfNames(m_object, IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id)))
        throw Failure::standard(platform::kNotSupported);
    return id;
}

Variant DispatchObject::call(std::string_view name, std::span<Variant* const> arguments) {
    DISPID id = dispatchId(name);
    const size_t count = arguments.size();
    CallArguments call(count);
    for (size_t i = 0; i < count; ++i) {
        // With three arguments, argument 0 goes to slot 2 and argument 2 to slot 0.
        const size_t slot = count - 1 - i; // last argument first
        toVariant(*arguments[i], &call.values[slot]);
        VariantInit(&call.references[slot]);
        V_VT(&call.references[slot]) = VT_BYREF | VT_VARIANT;
        V_VARIANTREF(&call.references[slot]) = &call.values[slot];
    }
    DISPPARAMS params{call.references.data(), nullptr, static_cast<UINT>(count), 0};
    Variant result = invoke(m_object, id, DISPATCH_METHOD, params);
    // Reached only when the call succeeded; after a failure the caller's variables keep their
    // values.
    for (size_t i = 0; i < count; ++i)
        *arguments[i] = fromVariant(call.values[count - 1 - i]);
    return result;
}

Variant DispatchObject::getProperty(std::string_view name) {
    DISPPARAMS params{nullptr, nullptr, 0, 0};
    return invoke(m_object, dispatchId(name), DISPATCH_PROPERTYGET, params);
}

void DispatchObject::setProperty(std::string_view name, const Variant& value) {
    DISPID id = dispatchId(name);
    CallArguments call(1);
    toVariant(value, &call.values[0]);
    // IDispatch requires the new value of a property put to be named DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{call.values.data(), &named, 1, 1};
    invoke(m_object, id, DISPATCH_PROPERTYPUT, params);
}

// The caller owns the returned reference; a DispatchObject built on it adds another.
IDispatch* createByProgId(const char* progId) {
    CLSID clsid;
    std::wstring name = platform::toUtf16(progId);
    IDispatch* object = nullptr;
    if (FAILED(CLSIDFromProgID(name.c_str(), &clsid)) ||
        FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&object))))
        throw Failure::standard(platform::kCantCreateObject);
    return object;
}

} // namespace win32
