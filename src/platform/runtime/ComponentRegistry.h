#pragma once
/// @file
/// `platform::ComponentRegistry`: where components are found by their programmatic identifier (ProgID).

#include "platform/runtime/Dispatchable.h"
#include "platform/runtime/Failure.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

/// The components a host offers by ProgID: the kit's services (`HmiKit::registerServices`) and the
/// component's `CCheck` (`ostrel::registerCCheck`); the panel creates its `CCheck` here.
class ComponentRegistry {
  public:
    /// Makes one new instance each time it is called; may throw.
    using Factory = std::function<std::shared_ptr<Dispatchable>()>;

    /// Registers `factory` under `progId`, in place of one registered before.
    void add(const std::string& progId, Factory factory);
    /// Unregisters `progId`; nothing happens when it is not registered.
    void remove(const std::string& progId);
    /// Whether something is registered under `progId`.
    bool contains(const std::string& progId) const;

    /// A new instance; 429 when nothing is registered under progId or its factory fails.
    std::shared_ptr<Dispatchable> create(const std::string& progId) const;

    /// As create, then the instance's own type; 13 when it is of another kind.
    template <class T> std::shared_ptr<T> createAs(const std::string& progId) const {
        auto instance = std::dynamic_pointer_cast<T>(create(progId));
        if (!instance) throw Failure::standard(kTypeMismatch);
        return instance;
    }

  private:
    std::map<std::string, Factory, std::less<>> m_factories;
};

} // namespace platform
