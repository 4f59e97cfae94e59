#pragma once
/// @file
/// `platform::VariableService`: the host's variable service, process values by name, as Variants.

#include "platform/runtime/Dispatchable.h"

#include <string>

namespace platform {

/// What a host implements (or takes from the kit, `KitVariables`) to hand the component the
/// panel's settings and the status words; `Host::variableService()` returns it.
class VariableService : public Dispatchable {
  public:
    /// The variable's current value; fails when the variable cannot be read.
    virtual Variant read(const std::string& name) = 0;

    /// Late-bound: "Read"(name).
    Variant call(std::string_view name, std::span<Variant* const> arguments) override;
};

} // namespace platform
