/*
 * Builds the Failure objects that the runtime throws and turns the exception being handled into
 * one. raise goes through Failure::standard, which takes its text from standardDescription; a
 * number that switch does not list gets the general application-defined text. currentFailure works
 * the other way, from a caught exception back to a Failure, to which withSourceIfMissing can add a
 * source.
 */
#include "platform/runtime/Failure.h"

#include <new>

namespace platform {

std::string standardDescription(int32_t number) {
    switch (number) {
    case kInvalidProcedureCall:
        return "Invalid procedure call or argument";
    case kOverflow:
        return "Overflow";
    case kOutOfMemory:
        return "Out of memory";
    case kDivisionByZero:
        return "Division by zero";
    case kTypeMismatch:
        return "Type mismatch";
    case kFileNotFound:
        return "File not found";
    case kObjectVariableNotSet:
        return "Object variable or With block variable not set";
    case kInvalidUseOfNull:
        return "Invalid use of Null";
    case kControlArrayElementMissing:
        return "Control array element doesn't exist";
    case kInvalidPropertyValue:
        return "Invalid property value";
    case kCantCreateObject:
        return "ActiveX component can't create object";
    case kNotSupported:
        return "Object doesn't support this property or method";
    case kAutomationError:
        return "Automation error";
    case kInvalidPicture:
        return "Invalid picture";
    default:
        return "Application-defined or object-defined error";
    }
}

// The base class is initialised first, so it copies description before the member takes it by
// move.
Failure::Failure(int32_t number, std::string description, std::string source)
    : std::runtime_error(description), m_number(number), m_description(std::move(description)),
      m_source(std::move(source)) {}

Failure Failure::standard(int32_t number, std::string source) {
    return Failure(number, standardDescription(number), std::move(source));
}

Failure Failure::withSourceIfMissing(const std::string& source) const {
    if (!m_source.empty()) return *this;
    return Failure(m_number, m_description, source);
}

void raise(int32_t number, std::string source) {
    throw Failure::standard(number, std::move(source));
}

Failure currentFailure() {
    try {
        // Rethrows the exception being handled so that the handlers below can tell its type; with
        // none in flight this ends the program. Failure and std::bad_alloc come before
        // std::exception, their base, which would otherwise catch them.
        throw;
    } catch (const Failure& failure) {
        return failure;
    } catch (const std::bad_alloc&) {
        return Failure::standard(kOutOfMemory);
    } catch (const std::exception& exception) {
        std::string what = exception.what();
        if (what.empty()) return Failure::standard(kAutomationError);
        return Failure(kAutomationError, std::move(what));
    } catch (...) {
        return Failure::standard(kAutomationError);
    }
}

} // namespace platform
