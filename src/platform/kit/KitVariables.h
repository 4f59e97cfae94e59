#pragma once
/// @file
/// `platform::KitVariables`, the kit's in-memory variable store: values by name in a hash table. Looking a
/// name up hashes the caller's text where it stands: no temporary string is made.

#include "platform/services/VariableService.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

/// The source that the store's failures name.
inline constexpr const char* kKitVariablesSource = "HmiKitLib.KitVariables";

// Hashes std::string, string views and C strings alike, so that a lookup takes any of them.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept {
        return std::hash<std::string_view>{}(name);
    }
};

/// Values by name; reading a name that was never set (or was unset) fails. `HmiKit::store()` is
/// the kit's one, where a host sets the panel's settings and the status words.
class KitVariables : public VariableService {
  public:
    /// The value last set under `name`; fails (`kKitVariablesSource`) when there is none.
    Variant read(const std::string& name) override;
    /// Sets `name` to `value`, in place of the value before.
    void set(const std::string& name, Variant value) { m_values.insert_or_assign(name, std::move(value)); }
    /// Removes `name`: reading it fails from then on.
    void unset(const std::string& name) { m_values.erase(name); }

  private:
    std::unordered_map<std::string, Variant, NameHash, std::equal_to<>> m_values;
};

} // namespace platform
