#pragma once
// What a host switches on to keep a stop journal: decorators around its variable service and around
// the component's object that tell the journal of each call and each status-word read, and pass
// everything on unchanged. A journal that fails is reported once per new problem, and the panel goes on.

#include "plant/journal/StopJournal.h"
#include "platform/runtime/Dispatchable.h"
#include "platform/services/VariableService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class JournalWatch : public std::enable_shared_from_this<JournalWatch> {
  public:
    using Report = std::function<void(const std::string& problem)>;
    // The name of a machine's status word in the host's variables.
    using WordNames = std::function<std::string(const std::string& prefix, StatusWord word)>;
    // The causes' texts as the window shows them now (bit 0 first).
    using CauseTexts = std::function<std::vector<std::string>()>;

    JournalWatch(std::unique_ptr<StopJournal> journal, WordNames names, Report report);

    // The variable service the component is to read through.
    std::shared_ptr<VariableService> watchVariables(std::shared_ptr<VariableService> inner);
    // The object the host calls ShowMe, Werte and CloseMe on.
    std::shared_ptr<Dispatchable> watchCheck(std::shared_ptr<Dispatchable> inner, CauseTexts texts);

    StopJournal& journal() { return *m_journal; }

    // From the decorators.
    void beforeShow(std::span<Variant* const> arguments);
    void afterShow(const CauseTexts& texts);
    void afterClose();
    void afterRead(const std::string& name, const Variant& value);

  private:
    template <class Step> void guarded(Step step);

    std::unique_ptr<StopJournal> m_journal;
    WordNames m_names;
    Report m_report;
    std::string m_lastProblem;
    std::string m_currentName, m_triggerName;
};

} // namespace platform
