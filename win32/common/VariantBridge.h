#pragma once
// The platform's Variant and failures at the COM edge: VARIANTs, HRESULTs and error information.

#include "platform/runtime/Failure.h"
#include "platform/runtime/Variant.h"

#include <oaidl.h>
#include <windows.h>

#include <string>

namespace win32 {

// A BSTR (null counts as empty) to UTF-8.
std::string bstrToUtf8(const wchar_t* bstr);

// A VARIANT (references followed) as a platform Variant; 13 for a type the platform has not.
platform::Variant fromVariant(const VARIANT& value);
// A platform Variant into `out` (initialized by the caller); 13 for an object that is no COM object.
void toVariant(const platform::Variant& value, VARIANT* out);

// What a failed IDispatch::Invoke means as the platform's failure.
platform::Failure failureFromInvoke(HRESULT hr, EXCEPINFO& exception);

// Hands a failure to the caller as error information; returns the HRESULT that carries its number.
HRESULT reportFailure(const platform::Failure& failure, REFIID iid);

} // namespace win32
