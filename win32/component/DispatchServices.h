#pragma once
// The kit's file-name and variable services reached late-bound through their COM objects.

#include "DispatchObject.h"

#include "platform/services/FileNameService.h"
#include "platform/services/VariableService.h"

namespace win32 {

class DispatchFileNames : public platform::FileNameService {
  public:
    explicit DispatchFileNames(IDispatch* object) : m_object(object) {}
    std::string fullName(const std::string& relativeName) override;

  private:
    DispatchObject m_object;
};

class DispatchVariables : public platform::VariableService {
  public:
    explicit DispatchVariables(IDispatch* object) : m_object(object) {}
    platform::Variant read(const std::string& name) override;

  private:
    DispatchObject m_object;
};

} // namespace win32
