#pragma once
// A COM object reached late-bound by name, as a platform Dispatchable.

#include "platform/runtime/Dispatchable.h"

#include <oaidl.h>
#include <windows.h>

namespace win32 {

class DispatchObject : public platform::Dispatchable {
  public:
    // Takes a reference of its own.
    explicit DispatchObject(IDispatch* object);
    ~DispatchObject() override;
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    IDispatch* object() const { return m_object; }

    // Arguments go by reference (VT_VARIANT | VT_BYREF), so the callee may write them back.
    platform::Variant call(std::string_view name, std::span<platform::Variant* const> arguments) override;
    platform::Variant getProperty(std::string_view name) override;
    void setProperty(std::string_view name, const platform::Variant& value) override;

  private:
    DISPID dispatchId(std::string_view name);

    IDispatch* m_object;
};

// A new instance of the class registered under `progId`; 429 when it cannot be created.
IDispatch* createByProgId(const char* progId);

} // namespace win32
