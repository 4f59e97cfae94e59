#pragma once
// The component's environment on Windows: the Win32 backend, the OLE picture loader, the kit's
// services as COM objects created by ProgID, and the kit's language texts from a file beside the DLL.

#include "backends/win32/OlePictureSource.h"
#include "backends/win32/Win32Backend.h"
#include "platform/services/Host.h"

#include <windows.h>

namespace win32 {

// The variable service's ProgID; the kit's other services are named in platform/services/Host.h.
inline constexpr const char* kVariablesProgId = "HmiKitLib.KitVariables";
// The language file, looked for in the folder of the component DLL.
inline constexpr const wchar_t* kLanguageFileName = L"HmiKit.lang";

class WindowsHost : public platform::Host {
  public:
    explicit WindowsHost(HINSTANCE module);

    platform::Backend& backend() override { return m_backend; }
    platform::PictureSource& pictures() override { return m_pictures; }
    platform::ComponentRegistry& registry() override { return m_registry; }
    std::shared_ptr<platform::VariableService> variableService() override;
    const platform::LanguageDatabase& language() override { return m_language; }

  private:
    platform::Win32Backend m_backend;
    platform::OlePictureSource m_pictures;
    platform::ComponentRegistry m_registry;
    platform::LanguageDatabase m_language;
};

} // namespace win32
