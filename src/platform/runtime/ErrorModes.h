#pragma once
// The platform's two ways of going on after a failure, as visible one-statement helpers. Whatever a
// statement throws is a failure of that statement: a host's service or an allocation may throw
// anything, and none of it may unwind past the step (see currentFailure for how it is numbered).

#include "platform/runtime/Failure.h"

#include <functional>
#include <utility>

namespace platform {

// Skip-and-continue: run one statement; on a failure, drop the rest of it and go on.
// Returns whether the statement ran to its end.
template <class Statement> bool skipOnFailure(Statement&& statement) noexcept {
    try {
        std::forward<Statement>(statement)();
        return true;
    } catch (...) {
        return false;
    }
}

// Report-and-continue: run one step; on a failure hand it to the report and go on.
// A failure of the report itself leaves the procedure (it is not caught a second time).
class ReportAndContinue {
  public:
    using Report = std::function<void(const Failure&)>;

    // source: what a failure raised without a source is attributed to (the component's name).
    ReportAndContinue(Report report, std::string source)
        : m_report(std::move(report)), m_source(std::move(source)) {}

    template <class Step> bool operator()(Step&& step) {
        Failure pending(0, {});
        try {
            std::forward<Step>(step)();
            return true;
        } catch (...) {
            pending = currentFailure().withSourceIfMissing(m_source);
        }
        m_report(pending);
        return false;
    }

  private:
    Report m_report;
    std::string m_source;
};

} // namespace platform
