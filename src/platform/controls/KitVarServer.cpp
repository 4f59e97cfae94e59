/*
 * Builds a square control, sizeTwips on each side, whose Variable property has a getter but no
 * setter.
 */
#include "platform/controls/KitVarServer.h"

namespace platform {

KitVarServer::KitVarServer(std::string name, std::string variableName, float sizeTwips)
    : Control("KitVarServer", std::move(name), kNoIndex), m_variableName(std::move(variableName)) {
    registerGeometryProperties();
    registerProperty({"Variable", 0, [this] { return Variant(m_variableName); }, {}});
    setWidth(sizeTwips);
    setHeight(sizeTwips);
}

} // namespace platform
