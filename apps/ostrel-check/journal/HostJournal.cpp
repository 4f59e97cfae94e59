/*
 * Wraps the component's variable service and its check object so that a stop journal can observe
 * them, and optionally links that journal to an MQTT broker. Everything hangs on m_watch: while it
 * is null the wrappers hand back what they were given. Failures while setting up are reported on
 * the error stream and never reach the host as exceptions of the handled kinds.
 */
#include "ostrel-check/HostJournal.h"

#include "component/LoadedLibrary.h"
#include "plant/journal/UtcTime.h"
#include "platform/controls/KitLabel.h"
#include "window/CheckForm.h"
#include "window/StatusVariable.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace player {

void addHostJournalOptions(CLI::App& command, HostJournalOptions& options) {
    command
        .add_option("--journal", options.journal,
                    "keep a stop journal in this SQLite file: every stop, its causes' rise and fall\n"
                    "and its first cause (see 'ostrel-check journal' and\n"
                    "/usr/share/doc/ostrel-header-check-doc/journal.md)")
        ->type_name("FILE");
    // needs looks up --journal by name, which throws if that option has not been added yet, so the
    // order of the two is fixed.
    command
        .add_option("--plant", options.plant,
                    "send the journal's stop events to an MQTT broker; SETTINGS is a file of\n"
                    "key = value lines (host, port, line, machine, username, password, cafile ...;\n"
                    "OSTREL_PLANT_<KEY> in the environment wins), see\n"
                    "/usr/share/doc/ostrel-header-check-doc/journal.md")
        ->type_name("SETTINGS")
        ->needs(command.get_option("--journal"));
}

HostJournal::HostJournal(const HostJournalOptions& options, std::ostream& err) : m_err(err) {
    if (options.journal.empty()) return;
    // Copied into the watch but holding err by reference, so the stream must outlive the journal.
    auto report = [&err](const std::string& problem) {
        err << platform::utcText(platform::systemMilliseconds()) << " stop journal: " << problem << "\n";
    };
    try {
        auto journal = std::make_unique<platform::StopJournal>(options.journal);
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
        report(std::string(error.what()) + "; the panel runs without a journal");
        // m_watch is still null here, so the plant link, which needs the journal, is not tried
        // either.
        return;
    }
    if (options.plant.empty()) return;
    try {
        m_plant = std::make_unique<platform::PlantLink>(
            platform::readPlantSettings(options.plant), options.journal, [&err](const std::string& problem) {
                err << platform::utcText(platform::systemMilliseconds()) << " plant link: " << problem
                    << "\n";
            });
        // The callback holds a bare pointer to the link; the destructor has to clear it before
        // m_plant goes.
        m_watch->journal().onEvent([link = m_plant.get()] { link->wake(); });
    } catch (const std::exception& error) {
        report(std::string(error.what()) + "; the panel runs without the plant link");
    }
}

// The open stop is closed first, while its event can still wake the link. Only then is the
// callback dropped: m_plant is destroyed before m_watch, and the watch is shared and may live on.
HostJournal::~HostJournal() {
    if (!m_watch) return;
    // A run that ends while the window is open closes its stop now: it is not one a crash left.
    if (m_watch->journal().stopOpen()) m_watch->afterClose();
    m_watch->journal().onEvent({});
}

std::shared_ptr<platform::VariableService>
HostJournal::variables(std::shared_ptr<platform::VariableService> inner) {
    return m_watch ? m_watch->watchVariables(std::move(inner)) : inner;
}

std::shared_ptr<platform::Dispatchable> HostJournal::check(std::shared_ptr<platform::Dispatchable> inner,
                                                           ostrel::LoadedLibrary& library) {
    if (!m_watch) return inner;
    // The library is captured by reference and must outlive the returned object. The texts are
    // read at each call, with index equal to cause bit; without a window the list is empty.
    return m_watch->watchCheck(std::move(inner), [&library] {
        std::vector<std::string> texts;
        if (ostrel::CheckForm* window = library.existingWindow())
            for (int16_t bit = 0; bit < platform::kCauseTexts; ++bit)
                texts.push_back(window->controlAs<platform::KitLabel>("BeschriftungFehler", bit).caption());
        return texts;
    });
}

} // namespace player
