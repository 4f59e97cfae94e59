#pragma once
// Faults a test or a rehearsal switches on to see how the component copes (names as the scenario
// format spells them: "variables", "filenames.create", "picture:NAME", ...).

#include <set>
#include <string>
#include <string_view>

namespace platform {

class FaultSwitches {
  public:
    void switchOn(const std::string& target) { m_on.insert(target); }
    void switchOff(const std::string& target) { m_on.erase(target); }
    // By view, and the search out of line: a check on every variable read builds no string and,
    // with no fault on, costs a comparison.
    bool isOn(std::string_view target) const { return !m_on.empty() && contains(target); }
    // Whether any target starting with the prefix is on ("picture:" for any picture fault).
    bool anyOnStartingWith(std::string_view prefix) const {
        auto first = m_on.lower_bound(prefix);
        return first != m_on.end() && std::string_view(*first).starts_with(prefix);
    }

  private:
    [[gnu::noinline]] bool contains(std::string_view target) const { return m_on.find(target) != m_on.end(); }

    std::set<std::string, std::less<>> m_on;
};

} // namespace platform
