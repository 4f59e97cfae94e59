/*
 * Feeds a stop journal from the calls and reads that pass through two decorators. ShowMe begins a
 * stop before the inner call and commits it with the causes' texts afterwards; CloseMe closes it.
 * In between, reads of the two status words named at ShowMe are handed to the journal. Both
 * decorators share one JournalWatch, and journal errors end in guarded() instead of reaching the
 * caller.
 */
#include "plant/journal/JournalWatch.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <strings.h>

namespace platform {

namespace {

// Equal only at the same length, ignoring case: "Show" matches four characters of "ShowMe" but
// then meets an M instead of the terminator.
bool sameName(std::string_view a, const char* b) {
    return strncasecmp(a.data(), b, a.size()) == 0 && !b[a.size()];
}

class WatchedVariables : public VariableService {
  public:
    WatchedVariables(std::shared_ptr<VariableService> inner, std::shared_ptr<JournalWatch> watch)
        : m_inner(std::move(inner)), m_watch(std::move(watch)) {}
    Variant read(const std::string& name) override {
        // A read that throws leaves here, so the journal hears only of values the caller gets.
        Variant value = m_inner->read(name);
        m_watch->afterRead(name, value);
        return value;
    }

  private:
    std::shared_ptr<VariableService> m_inner;
    std::shared_ptr<JournalWatch> m_watch;
};

class WatchedCheck : public Dispatchable {
  public:
    WatchedCheck(std::shared_ptr<Dispatchable> inner, std::shared_ptr<JournalWatch> watch,
                 JournalWatch::CauseTexts texts)
        : m_inner(std::move(inner)), m_watch(std::move(watch)), m_texts(std::move(texts)) {}
    Variant call(std::string_view name, std::span<Variant* const> arguments) override {
        bool show = sameName(name, "ShowMe");
        // Must come before the inner call, so that status words read during it already find their
        // names set and the stop begun.
        if (show) m_watch->beforeShow(arguments);
        Variant result = m_inner->call(name, arguments);
        if (show) m_watch->afterShow(m_texts);
        if (sameName(name, "CloseMe")) m_watch->afterClose();
        return result;
    }

  private:
    std::shared_ptr<Dispatchable> m_inner;
    std::shared_ptr<JournalWatch> m_watch;
    JournalWatch::CauseTexts m_texts;
};

} // namespace

JournalWatch::JournalWatch(std::unique_ptr<StopJournal> journal, WordNames names, Report report)
    : m_journal(std::move(journal)), m_names(std::move(names)), m_report(std::move(report)) {}

// shared_from_this() needs this object to be owned by a shared_ptr already; otherwise it throws.
// The decorator then keeps the watch alive.
std::shared_ptr<VariableService> JournalWatch::watchVariables(std::shared_ptr<VariableService> inner) {
    return std::make_shared<WatchedVariables>(std::move(inner), shared_from_this());
}

std::shared_ptr<Dispatchable> JournalWatch::watchCheck(std::shared_ptr<Dispatchable> inner,
                                                       CauseTexts texts) {
    return std::make_shared<WatchedCheck>(std::move(inner), shared_from_this(), std::move(texts));
}

// Only JournalError is held back; other exceptions pass through. A step that succeeds forgets the
// last problem, so the same one is reported again if it returns.
template <class Step> void JournalWatch::guarded(Step step) {
    try {
        step();
        m_lastProblem.clear();
    } catch (const JournalError& error) {
        // Once per new problem: a full disk would otherwise speak twice a second.
        if (error.what() == m_lastProblem) return;
        m_lastProblem = error.what();
        if (m_report) m_report(m_lastProblem);
    }
}

void JournalWatch::beforeShow(std::span<Variant* const> arguments) {
    if (arguments.size() != 5) return;
    StopPlace place;
    // All five are converted before anything changes, so a refused call leaves the names and the
    // journal as they were.
    try {
        place.arrowX = toInteger(*arguments[0]);
        place.arrowY = toInteger(*arguments[1]);
        place.fault = toInteger(*arguments[2]);
        place.machine = toInteger(*arguments[3]);
        place.prefix = toText(*arguments[4]);
    } catch (const Failure&) {
        return; // the component refuses such a call too
    }
    // Worked out once per ShowMe, so that afterRead() only compares strings.
    m_currentName = m_names(place.prefix, StatusWord::Current);
    m_triggerName = m_names(place.prefix, StatusWord::Trigger);
    guarded([&] { m_journal->beginStop(place); });
}

void JournalWatch::afterShow(const CauseTexts& texts) {
    // Without a text source the stop is committed with an empty list.
    guarded([&] { m_journal->commitStop(texts ? texts() : std::vector<std::string>{}); });
}

void JournalWatch::afterClose() {
    guarded([&] { m_journal->closeStop(); });
}

void JournalWatch::afterRead(const std::string& name, const Variant& value) {
    // While no stop is open, reads cost only this test.
    if (!m_journal->stopOpen()) return;
    StatusWord word;
    if (name == m_currentName)
        word = StatusWord::Current;
    else if (name == m_triggerName)
        word = StatusWord::Trigger;
    else
        return;
    int16_t bits = 0;
    try {
        bits = toInteger(value);
    } catch (const Failure&) {
        return; // the window takes no such value either
    }
    // The cast keeps the bit pattern: a word with only bit 15 set reads as -32768 and arrives as
    // 0x8000.
    guarded([&] { m_journal->sawWord(word, static_cast<uint16_t>(bits)); });
}

} // namespace platform
