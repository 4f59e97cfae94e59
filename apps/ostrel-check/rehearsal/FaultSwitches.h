#pragma once
// The faults a test or a rehearsal has switched on, by the names of FaultTargets.h.

#include <set>
#include <string>
#include <string_view>

namespace player {

class FaultSwitches {
  public:
    void switchOn(const std::string& target) { m_on.insert(target); }
    void switchOff(const std::string& target) { m_on.erase(target); }
    bool isOn(std::string_view target) const { return m_on.find(target) != m_on.end(); }
    // Whether any target starting with the prefix is on ("picture:" for any picture fault).
    bool anyOnStartingWith(std::string_view prefix) const {
        auto first = m_on.lower_bound(prefix);
        return first != m_on.end() && std::string_view(*first).starts_with(prefix);
    }

  private:
    std::set<std::string, std::less<>> m_on;
};

} // namespace player
