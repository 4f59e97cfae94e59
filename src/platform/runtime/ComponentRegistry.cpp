/*
 * Keeps factories by name and makes objects from them on request; create() reports an unknown
 * name, a factory's Failure and a null result alike, as kCantCreateObject.
 */
#include "platform/runtime/ComponentRegistry.h"

#include "platform/runtime/Failure.h"

namespace platform {

void ComponentRegistry::add(const std::string& progId, Factory factory) {
    // A name added again replaces the earlier factory.
    m_factories[progId] = std::move(factory);
}

void ComponentRegistry::remove(const std::string& progId) {
    m_factories.erase(progId);
}

bool ComponentRegistry::contains(const std::string& progId) const {
    return m_factories.count(progId) != 0;
}

std::shared_ptr<Dispatchable> ComponentRegistry::create(const std::string& progId) const {
    auto found = m_factories.find(progId);
    if (found == m_factories.end()) raise(kCantCreateObject);
    std::shared_ptr<Dispatchable> instance;
    try {
        instance = found->second();
    } catch (const Failure&) {
        // Only a Failure is turned into this; other exceptions from the factory pass through.
        raise(kCantCreateObject);
    }
    if (!instance) raise(kCantCreateObject);
    return instance;
}

} // namespace platform
