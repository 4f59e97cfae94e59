/*
 * Assembles the host from backend, kit and rehearsal, in member order: the fault switches exist
 * before the backend that takes them, and the backend before the kit that uses its pictures.
 * Folder changes go to both kit and backend.
 */
#include "ostrel-check/PlayerHost.h"

#ifndef _WIN32
#include <syslog.h>
#endif

namespace player {

PlayerHost::PlayerHost(const BackendFactory& makeBackend, std::string pictureFolder)
    : m_backend(makeBackend(m_faults)), m_kit(pictureFolder, m_backend->pictures()),
      m_rehearsal(m_kit, m_faults) {
    m_backend->setPictureFolder(pictureFolder);
    m_rehearsal.registerServices(m_registry);
}

void PlayerHost::setPictureFolder(const std::string& folder) {
    m_kit.setPictureFolder(folder);
    m_backend->setPictureFolder(folder);
}

void PlayerHost::showReports(platform::ReportSinks sinks) {
#ifndef _WIN32
    if (sinks.systemLog) openlog("ostrel-check", LOG_PID, LOG_USER);
#endif
    m_kit.setReportSinks(sinks);
}

} // namespace player
