#pragma once
// The host's file-name service: a relative picture name ("Standard\OstrelHeader\NAME.gif") to the
// full name of a file the picture loader can open.

#include "platform/runtime/Dispatchable.h"

#include <string>

namespace platform {

class FileNameService : public Dispatchable {
  public:
    virtual std::string fullName(const std::string& relativeName) = 0;

    // Late-bound: "FullName"(relativeName).
    Variant call(std::string_view name, std::span<Variant* const> arguments) override;
};

} // namespace platform
