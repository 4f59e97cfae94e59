#pragma once
// IDispatch through the type information, as script hosts need it: every argument is coerced to
// the type its parameter declares (a by-reference Variant included) and, where the caller passed a
// reference, the value goes back into the caller's variable after the call.

#include <oaidl.h>
#include <windows.h>

#include <string>

namespace win32 {

HRESULT invokeTyped(ITypeInfo* info, void* instance, DISPID member, WORD flags, DISPPARAMS* params,
                    VARIANT* result, EXCEPINFO* exception, UINT* argumentError);

// The vtable interface's type information for `iid`, from the type library embedded in `module`.
HRESULT loadInterfaceTypeInfo(HMODULE module, REFIID iid, ITypeInfo** info);

// The module (DLL or EXE) that holds `address`, and its file name.
HMODULE moduleOf(const void* address);
std::wstring modulePath(HMODULE module);

} // namespace win32
