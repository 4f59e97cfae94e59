#pragma once
// The kit's objects, one creation function each.

#include <windows.h>

namespace win32 {

HRESULT createKitVariables(REFIID riid, void** out);
HRESULT createKitFileNames(REFIID riid, void** out);
HRESULT createKitErrMessage(REFIID riid, void** out);

} // namespace win32
