/*
 * Adds the stop journal to a run when the command line names a file for it. The constructor opens
 * the journal and hands it to a watch; variables() and check() then wrap the services the host
 * passes in, so the watch sees their traffic. Without a watch both return their argument
 * unchanged, so callers need no case of their own.
 */
#include "ostrel-check/HostJournal.h"

#include "component/LoadedLibrary.h"
#include "platform/journal/UtcTime.h"
#include "platform/kit/KitLabel.h"
#include "window/CheckForm.h"
#include "window/StatusVariable.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace player {

void addHostJournalOptions(CLI::App& command, HostJournalOptions& options) {
    command
        .add_option("--journal", options.journal,
                    "keep a stop journal in this SQLite file: every stop, its causes' rise and fall\n"
                    "and its first cause (see 'ostrel-check journal' and docs/journal.md)")
        ->type_name("FILE");
}

HostJournal::HostJournal(const HostJournalOptions& options, std::ostream& err) : m_err(err) {
    if (options.journal.empty()) return;
    // A copy of this lambda goes to the watch and refers to err, so the stream has to outlive it.
    auto report = [&err](const std::string& problem) {
        err << platform::utcText(platform::systemMilliseconds()) << " stop journal: " << problem << "\n";
    };
    try {
        auto journal = std::make_unique<platform::StopJournal>(options.journal);
        // Zero recovered stops print nothing; 1 gives "1 stop left open", 3 gives "3 stops left
        // open".
        if (int left = journal->recoveredAtStart())
            report(std::to_string(left) + (left == 1 ? " stop" : " stops") +
                   " left open by an earlier run closed at the time last seen");
        m_watch = std::make_shared<platform::JournalWatch>(
            std::move(journal),
            [](const std::string& prefix, platform::StatusWord word) {
                return ostrel::StatusVariable(prefix, word == platform::StatusWord::Current
                                                          ? ostrel::kSpalteAktuell
                                                          : ostrel::kSpalteAusloeser);
            },
            report);
    } catch (const platform::JournalError& error) {
        // m_watch is still empty here, which turns the journal off for the whole run instead of
        // ending it.
        report(std::string(error.what()) + "; the panel runs without a journal");
    }
}

HostJournal::~HostJournal() = default;

std::shared_ptr<platform::VariableService>
HostJournal::variables(std::shared_ptr<platform::VariableService> inner) {
    return m_watch ? m_watch->watchVariables(std::move(inner)) : inner;
}

std::shared_ptr<platform::Dispatchable> HostJournal::check(std::shared_ptr<platform::Dispatchable> inner,
                                                           ostrel::LoadedLibrary& library) {
    if (!m_watch) return inner;
    // The library is captured by reference and must outlive the returned check. The window is
    // looked up on each call, and while there is none the list is empty; otherwise a text's index
    // is its cause bit.
    return m_watch->watchCheck(std::move(inner), [&library] {
        std::vector<std::string> texts;
        if (ostrel::CheckForm* window = library.existingWindow())
            for (int16_t bit = 0; bit < platform::kCauseTexts; ++bit)
                texts.push_back(window->controlAs<platform::KitLabel>("BeschriftungFehler", bit).caption());
        return texts;
    });
}

} // namespace player
