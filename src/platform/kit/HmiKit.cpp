/*
 * Creates the kit's services and wires them to the state HmiKit owns: picture folder, report log,
 * sinks and the optional picture source. The services call back into the kit or refer to its
 * members, so it must outlive them.
 */
#include "platform/kit/HmiKit.h"

#include "platform/kit/KitFileNames.h"
#include "platform/services/Host.h"

namespace platform {

HmiKit::HmiKit(std::string pictureFolder, PictureSource& pictures) : HmiKit(std::move(pictureFolder)) {
    m_pictures = &pictures;
}

HmiKit::HmiKit(std::string pictureFolder)
    : m_variables(std::make_shared<KitVariables>()), m_pictureFolder(std::move(pictureFolder)) {}

void HmiKit::registerServices(ComponentRegistry& registry) {
    registry.add(progid::kFileNames, [this]() -> std::shared_ptr<Dispatchable> { return newFileNames(); });
    registry.add(progid::kErrorMessages,
                 [this]() -> std::shared_ptr<Dispatchable> { return newErrorMessages(); });
}

std::shared_ptr<FileNameService> HmiKit::newFileNames() {
    // Without a picture source the round is 0 and opened files are dropped.
    return std::make_shared<KitFileNames>(
        m_pictureFolder, [this] { return m_pictures ? m_pictures->round() : 0; },
        [this](const std::string& name, const Failure& refusal) { tellRefusal(name, refusal); },
        [this](const std::string& fullName, OpenedFile file) {
            if (m_pictures) m_pictures->offer(fullName, std::move(file));
        });
}

std::shared_ptr<ErrorMessageService> HmiKit::newErrorMessages() {
    return std::make_shared<ErrorMessageService>(m_reports, m_reportSinks);
}

// Tells the sinks only; the refusal does not enter m_reports. The name is remembered even while
// both sinks are off, so switching them on later does not bring it up again.
void HmiKit::tellRefusal(const std::string& relativeName, const Failure& refusal) {
    // Once per name: a refresh asks for the same lamp names twice a second.
    if (!m_refusalsTold.insert(relativeName).second) return;
    tellReportSinks(m_reportSinks, {static_cast<double>(refusal.number()), refusal.description(),
                                    refusal.source(), "FullName", false});
}

} // namespace platform
