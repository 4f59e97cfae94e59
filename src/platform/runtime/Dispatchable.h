#pragma once
/// @file
/// An object reached late-bound: methods and properties by name, arguments by reference.

#include "platform/runtime/Variant.h"

#include <span>
#include <string_view>

namespace platform {

/// An object that can be called by name, as the platform's late binding does (`callByName`).
class Dispatchable {
  public:
    virtual ~Dispatchable() = default;

    /// Calls a method; each argument is a reference the method may read and write.
    /// Unknown names fail with 438, arguments that do not convert with 13.
    virtual Variant call(std::string_view name, std::span<Variant* const> arguments);
    /// Reads a property; unknown names fail with 438.
    virtual Variant getProperty(std::string_view name);
    /// Writes a property; unknown names fail with 438, values that do not convert with 13.
    virtual void setProperty(std::string_view name, const Variant& value);
};

/// Late-bound names ignore case, as the platform's dispatch does.
bool isSameName(std::string_view a, std::string_view b);

/// Late-bound call with its arguments by reference (the usual way hosts and scripts call).
Variant callByName(Dispatchable& object, std::string_view name, std::span<Variant> arguments);

/// Fails with 13 unless the argument count is exactly `expected`.
void expectArgumentCount(std::span<Variant* const> arguments, size_t expected);

} // namespace platform
