#pragma once
/// @file
/// The environment a component is loaded into: the toolkit's backend, the picture source, the
/// component registry, the host's global variable service and the kit's language database.

#include "platform/runtime/ComponentRegistry.h"
#include "platform/services/LanguageDatabase.h"
#include "platform/services/VariableService.h"
#include "platform/toolkit/Backend.h"
#include "platform/toolkit/PictureSource.h"

#include <memory>

namespace platform {

/// The environment a component is loaded into; a panel host implements it. The component asks for
/// each of the five each time it needs it, so what they return must live as long as the component's
/// `ostrel::LoadedLibrary`.
class Host {
  public:
    virtual ~Host() = default;
    /// The backend the window shows on. Must not throw.
    virtual Backend& backend() = 0;
    /// Where the window's pictures come from: `platform::CachedPictureLoader` (GIF files) on POSIX,
    /// `platform::OlePictureSource` on Windows. Hand the same one to the `HmiKit`, so that the
    /// picture loaded is the file the kit checked. Must not throw.
    virtual PictureSource& pictures() = 0;
    /// The registry the kit's services `progid::kFileNames` and `progid::kErrorMessages` are created from.
    virtual ComponentRegistry& registry() = 0;
    /// The host's global variable object; fails (429) when the host cannot provide it.
    virtual std::shared_ptr<VariableService> variableService() = 0;
    /// The texts of the window's labels (`@PLCStatus.*` keys). Must not throw.
    virtual const LanguageDatabase& language() = 0;
};

/// The kit's ProgIDs for its services.
namespace progid {
/// The file-name service, which resolves picture names below the kit's picture folder.
inline constexpr const char* kFileNames = "HmiKitLib.KitFileNames";
/// The error-message service, which takes the component's failure reports.
inline constexpr const char* kErrorMessages = "HmiKitLib.KitErrMessage";
} // namespace progid

} // namespace platform
