#include "platform/kit/HmiKit.h"

#include "platform/kit/Host.h"
#include "platform/kit/KitFileNames.h"
#include "platform/runtime/Failure.h"

namespace platform {

HmiKit::HmiKit(FaultSwitches& faults, std::string pictureFolder)
    : m_faults(faults), m_variables(std::make_shared<KitVariables>(faults)),
      m_pictureFolder(std::move(pictureFolder)) {}

void HmiKit::registerServices(ComponentRegistry& registry) {
    registry.add(progid::kFileNames, [this]() -> std::shared_ptr<Dispatchable> {
        if (m_faults.isOn("filenames.create")) throw Failure::standard(kCantCreateObject, progid::kFileNames);
        return std::make_shared<KitFileNames>(
            m_pictureFolder, m_faults, m_fileNameCalls,
            [this] { return m_pictureRounds ? m_pictureRounds->pictureRound() : 0; },
            [this](const std::string& fullName, OpenedFile file) {
                if (m_pictureRounds) m_pictureRounds->fileOpenedFor(fullName, std::move(file));
            });
    });
    registry.add(progid::kErrorMessages, [this]() -> std::shared_ptr<Dispatchable> {
        if (m_faults.isOn("errors.create"))
            throw Failure::standard(kCantCreateObject, progid::kErrorMessages);
        return std::make_shared<ErrorMessageService>(m_reports, m_faults, m_reportSinks);
    });
}

std::shared_ptr<KitVariables> HmiKit::variables() {
    if (m_faults.isOn("variables")) throw Failure::standard(kCantCreateObject, kKitVariablesSource);
    return m_variables;
}

} // namespace platform
