#include "platform/kit/ErrorMessageService.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Failure.h"

#include <cctype>

namespace platform {

namespace {

// The dispatcher's argument coercion: whatever does not convert is a type mismatch.
template <class Convert> auto converted(Convert&& convert) {
    try {
        return convert();
    } catch (const Failure&) {
        raise(kTypeMismatch);
    }
}

} // namespace

Variant ErrorMessageService::call(std::string_view name, std::span<Variant* const> arguments) {
    if (!isSameName(name, "ErrMessage")) raise(kNotSupported);
    expectArgumentCount(arguments, 5);
    if (m_faults.isOn("errors.call"))
        throw Failure(
            kObjectErrorBase + 2,
            "The error-message service can not take reports at the moment; the report was not recorded",
            "HmiKitLib.KitErrMessage");
    ErrorReport report;
    report.number = converted([&] { return toDouble(*arguments[0]); });
    report.description = converted([&] { return toText(*arguments[1]); });
    report.source = converted([&] { return toText(*arguments[2]); });
    report.procedure = converted([&] { return toText(*arguments[3]); });
    report.firstReport = converted([&] { return toBoolean(*arguments[4]); });
    m_log.push_back(std::move(report));
    return {};
}

} // namespace platform
