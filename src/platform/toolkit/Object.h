#pragma once
// What every toolkit object shares: a class name and a table of properties reachable by name.
// The one table serves access by name, dispatch identifiers, the scenario player's state line
// and the tests, so no second list of property names can drift from it.

#include "platform/runtime/Dispatchable.h"
#include "platform/toolkit/PropertyValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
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
    // One property by its getter, and its setter unless it is read-only, both member functions
    // of the registering class: property("Left", &Form::left, &Form::setLeft). The value travels
    // in a Variant as PropertyValue says for the getter's type.
    template <class Getter> void property(std::string name, Getter get) {
        registerProperty({std::move(name), 0, getterOf(get), {}});
    }
    template <class Getter, class Setter>
    void property(std::string name, Getter get, Setter set, int32_t dispatchId = 0) {
        registerProperty({std::move(name), dispatchId, getterOf(get), setterOf(set)});
    }
    void registerProperty(Property property) { m_properties.push_back(std::move(property)); }
    void reserveProperties(std::size_t count) { m_properties.reserve(count); }

  private:
    template <class Member> struct GetterTraits;
    template <class Owner, class Result> struct GetterTraits<Result (Owner::*)() const> {
        using Class = Owner;
        using Value = std::remove_cvref_t<Result>;
    };
    template <class Owner, class Result> struct GetterTraits<Result (Owner::*)()> {
        using Class = Owner;
        using Value = std::remove_cvref_t<Result>;
    };
    template <class Member> struct SetterTraits;
    template <class Owner, class Argument> struct SetterTraits<void (Owner::*)(Argument)> {
        using Class = Owner;
        using Value = std::remove_cvref_t<Argument>;
    };

    template <class Member> std::function<Variant()> getterOf(Member get) {
        using Traits = GetterTraits<Member>;
        auto* owner = static_cast<typename Traits::Class*>(this);
        return [owner, get] { return PropertyValue<typename Traits::Value>::toVariant((owner->*get)()); };
    }
    template <class Member> std::function<void(const Variant&)> setterOf(Member set) {
        using Traits = SetterTraits<Member>;
        auto* owner = static_cast<typename Traits::Class*>(this);
        return [owner, set](const Variant& value) {
            (owner->*set)(PropertyValue<typename Traits::Value>::fromVariant(value));
        };
    }

    Property& find(std::string_view name);
    Property& find(int32_t dispatchId);

    std::string m_className;
    std::vector<Property> m_properties;
};

} // namespace platform
