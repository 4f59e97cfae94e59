#pragma once
// The COM object CCheck: the interface _CCheck (dual) over the portable ostrel::CCheck.

#include <windows.h>

namespace win32 {

class ComponentModule;

// A new object, asked for `riid`; *out is null on failure.
HRESULT createCCheckObject(ComponentModule& module, REFIID riid, void** out);

} // namespace win32
