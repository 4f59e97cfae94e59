#pragma once
// The kit's variable-server control: holds a binding to a host variable; nothing else.

#include "platform/toolkit/Control.h"

namespace platform {

class KitVarServer : public Control {
  public:
    KitVarServer(std::string name, std::string variableName, float sizeTwips);

    const std::string& variableName() const { return m_variableName; }

  private:
    std::string m_variableName;
};

} // namespace platform
