#pragma once
// The environment a component is loaded into: the toolkit's backend, the component registry, the
// host's global variable service and the kit's language database.

#include "platform/runtime/ComponentRegistry.h"
#include "platform/services/LanguageDatabase.h"
#include "platform/services/VariableService.h"
#include "platform/toolkit/Backend.h"

#include <memory>

namespace platform {

class Host {
  public:
    virtual ~Host() = default;
    virtual Backend& backend() = 0;
    virtual ComponentRegistry& registry() = 0;
    // The host's global variable object; fails (429) when the host cannot provide it.
    virtual std::shared_ptr<VariableService> variableService() = 0;
    virtual const LanguageDatabase& language() = 0;
};

// The kit's ProgIDs for its services.
namespace progid {
inline constexpr const char* kFileNames = "HmiKitLib.KitFileNames";
inline constexpr const char* kErrorMessages = "HmiKitLib.KitErrMessage";
} // namespace progid

} // namespace platform
