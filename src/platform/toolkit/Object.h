#pragma once
// What every toolkit object shares: a class name and a table of properties reachable by name.
// The one table serves access by name, dispatch identifiers, the scenario player's state line
// and the tests, so no second list of property names can drift from it.

#include "platform/runtime/Dispatchable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct Property {
    std::string name;
    int32_t dispatchId{0}; // 0: reachable by name only
    std::function<Variant()> get;
    std::function<void(const Variant&)> set; // empty for a read-only property
};

class Object : public Dispatchable {
  public:
    explicit Object(std::string className) : m_className(std::move(className)) {}

    const std::string& className() const { return m_className; }

    // By name, ignoring case as the platform does; 438 when there is no such property.
    Variant getProperty(std::string_view name) override;
    void setProperty(std::string_view name, const Variant& value) override;
    Variant getProperty(int32_t dispatchId);
    void setProperty(int32_t dispatchId, const Variant& value);
    bool hasProperty(std::string_view name) const;

    const std::vector<Property>& properties() const { return m_properties; }

  protected:
    void registerProperty(Property property) { m_properties.push_back(std::move(property)); }

  private:
    Property& find(std::string_view name);
    Property& find(int32_t dispatchId);

    std::string m_className;
    std::vector<Property> m_properties;
};

} // namespace platform
