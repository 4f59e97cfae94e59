#pragma once
// The class factory of CCheck. It lives inside the module and counts no references of its own:
// only server locks keep the library loaded.

#include <unknwn.h>
#include <windows.h>

namespace win32 {

class ComponentModule;

struct CCheckFactory {
    IClassFactory IClassFactory_iface;
    ComponentModule* module;
};

void initCCheckFactory(CCheckFactory& factory, ComponentModule& module);

} // namespace win32
