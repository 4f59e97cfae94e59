#pragma once
// What a statement fails with, for tests that expect the platform's failure codes.

#include "platform/runtime/Failure.h"

#include <cstdint>
#include <optional>

// The failure's number; 0 when the statement ends normally.
template <class Statement> int32_t failureOf(Statement&& statement) {
    try {
        statement();
        return 0;
    } catch (const platform::Failure& failure) {
        return failure.number();
    }
}

// The whole failure, with its description and source; empty when the statement ends normally.
template <class Statement> std::optional<platform::Failure> caughtFailure(Statement&& statement) {
    try {
        statement();
        return std::nullopt;
    } catch (const platform::Failure& failure) {
        return failure;
    }
}
