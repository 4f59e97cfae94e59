/*
 * Plays stops into a real journal file at a pace set by the test. One JournalWatch wraps both the
 * variable service and the check, so it sees the calls the component gets and the words it reads.
 * A test sets the words, calls show, then tick once per refresh, and close; `now` is the journal's
 * time throughout. What goes wrong with the journal collects in `problems` instead of ending the
 * test.
 */
#pragma once
// The tests' panel host with a stop journal switched on, on a clock the test moves: the component
// reads its words through the journal's decorator, and the host calls it through the other one.

#include "TestFolder.h"
#include "TestHost.h"
#include "plant/journal/JournalWatch.h"
#include "platform/controls/KitLabel.h"
#include "window/StatusVariable.h"

#include <memory>
#include <string>
#include <vector>

class JournalHost : public TestHost {
  public:
    // The callbacks hold `this`, so the host has to stay where it was built for as long as the
    // watch lives.
    explicit JournalHost(const std::string& file, int64_t start = 1'800'000'000'000) : now(start) {
        watch = std::make_shared<platform::JournalWatch>(
            std::make_unique<platform::StopJournal>(file, [this] { return now; }),
            [](const std::string& prefix, platform::StatusWord word) {
                return ostrel::StatusVariable(prefix, word == platform::StatusWord::Current
                                                          ? ostrel::kSpalteAktuell
                                                          : ostrel::kSpalteAusloeser);
            },
            [this](const std::string& problem) { problems.push_back(problem); });
        // Set before newCheck is called, because variableService hands out `watched`, which is
        // null until here.
        watched = watch->watchVariables(kit.variables());
        check = watch->watchCheck(newCheck(), [this] {
            std::vector<std::string> texts;
            for (int16_t bit = 0; bit < 8; ++bit)
                texts.push_back(window().controlAs<platform::KitLabel>("BeschriftungFehler", bit).caption());
            return texts;
        });
    }
    std::shared_ptr<platform::VariableService> variableService() override { return watched; }

    void show(int fault = 7) {
        std::array<platform::Variant, 5> args{
            platform::Variant(int32_t(400)), platform::Variant(int32_t(300)),
            platform::Variant(int32_t(fault)), platform::Variant(int32_t(1)),
            platform::Variant(std::string("2"))};
        platform::callByName(*check, "ShowMe", args);
    }
    void close() { platform::callByName(*check, "CloseMe", {}); }
    // One refresh of the window later.
    void tick() {
        // The clock moves before the window refreshes, so words read in this refresh carry the new
        // time: the first tick after show reads at start + 500.
        now += 500;
        headless.advance(500);
    }

    int64_t now;
    std::vector<std::string> problems;
    std::shared_ptr<platform::JournalWatch> watch;
    std::shared_ptr<platform::VariableService> watched;
    std::shared_ptr<platform::Dispatchable> check;
};
