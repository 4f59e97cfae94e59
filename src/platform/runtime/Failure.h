#pragma once
/// @file
/// The platform's failure: a number, a description and a source, as the host platform reports them.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

/// The platform's own failure numbers.
enum ErrorNumber : int32_t {
    kInvalidProcedureCall = 5,
    kOverflow = 6,
    kOutOfMemory = 7,
    kDivisionByZero = 11,
    kTypeMismatch = 13,
    kFileNotFound = 53,
    kObjectVariableNotSet = 91,
    kInvalidUseOfNull = 94,
    kControlArrayElementMissing = 340,
    kInvalidPropertyValue = 380,
    kCantCreateObject = 429,
    kNotSupported = 438,
    kAutomationError = 440,
    kInvalidPicture = 481,
};

/// Failures raised by components outside the platform start here (the platform's vbObjectError).
constexpr int32_t kObjectErrorBase = -2147221504;

/// The description the platform gives for one of its numbers ("Overflow" for 6).
std::string standardDescription(int32_t number);

/// The one exception type of the platform: a number, a description and a source.
class Failure : public std::runtime_error {
  public:
    /// A failure with that number, description and source (the component that raised it).
    Failure(int32_t number, std::string description, std::string source = {});

    /// A failure with the platform's own description for that number.
    static Failure standard(int32_t number, std::string source = {});

    /// The platform's number (`ErrorNumber`), or a component's own from `kObjectErrorBase` on.
    int32_t number() const { return m_number; }
    /// The text a person reads.
    const std::string& description() const { return m_description; }
    /// The component or service that raised it.
    const std::string& source() const { return m_source; }

    /// The runtime fills in the source of a failure raised without one: the component it happened in.
    Failure withSourceIfMissing(const std::string& source) const;

  private:
    int32_t m_number;
    std::string m_description;
    std::string m_source;
};

/// Throws the platform's standard failure of that number.
[[noreturn]] void raise(int32_t number, std::string source = {});

/// The exception being handled, as the platform's failure: a Failure as it is, std::bad_alloc as
/// 7 "Out of memory", any other exception (whatever was thrown) as 440 "Automation error" with its
/// what() as the description where it has one. Only to be called inside a catch block.
Failure currentFailure();

} // namespace platform
