#include "platform/kit/HmiKit.h"

#include "platform/kit/KitFileNames.h"
#include "platform/services/Host.h"

namespace platform {

HmiKit::HmiKit(std::string pictureFolder)
    : m_variables(std::make_shared<KitVariables>()), m_pictureFolder(std::move(pictureFolder)) {}

void HmiKit::registerServices(ComponentRegistry& registry) {
    registry.add(progid::kFileNames, [this]() -> std::shared_ptr<Dispatchable> { return newFileNames(); });
    registry.add(progid::kErrorMessages,
                 [this]() -> std::shared_ptr<Dispatchable> { return newErrorMessages(); });
}

std::shared_ptr<FileNameService> HmiKit::newFileNames() {
    return std::make_shared<KitFileNames>(
        m_pictureFolder, [this] { return m_pictureRounds ? m_pictureRounds->pictureRound() : 0; });
}

std::shared_ptr<ErrorMessageService> HmiKit::newErrorMessages() {
    return std::make_shared<ErrorMessageService>(m_reports, m_reportSinks);
}

} // namespace platform
