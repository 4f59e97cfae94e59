#include "platform/kit/HmiKit.h"

#include "platform/kit/KitFileNames.h"
#include "platform/runtime/Failure.h"
#include "platform/services/Host.h"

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
            [this](const std::string& name, const Failure& refusal) { tellRefusal(name, refusal); },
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

void HmiKit::tellRefusal(const std::string& relativeName, const Failure& refusal) {
    // Once per name: a refresh asks for the same lamp names twice a second.
    if (!m_refusalsTold.insert(relativeName).second) return;
    tellReportSinks(m_reportSinks, {static_cast<double>(refusal.number()), refusal.description(),
                                    refusal.source(), "FullName", false});
}

std::shared_ptr<KitVariables> HmiKit::variables() {
    if (m_faults.isOn("variables")) throw Failure::standard(kCantCreateObject, kKitVariablesSource);
    return m_variables;
}

} // namespace platform
