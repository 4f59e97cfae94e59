#include "ostrel-check/Rehearsal.h"

#include "ostrel-check/FaultTargets.h"
#include "platform/runtime/Failure.h"

namespace player {

void Rehearsal::readingMetrics() const {
    if (m_faults.isOn(fault::kMetrics)) platform::raise(platform::kInvalidProcedureCall);
}

void Rehearsal::loadingPicture(const std::string& fileName) {
    ++m_pictureLoads;
    // The target's name is worked out only while some picture fault is on: it costs more than the load.
    if (m_faults.anyOnStartingWith(fault::kPicture) &&
        m_faults.isOn(fault::pictureTarget(m_pictureFolder, fileName)))
        platform::raise(platform::kInvalidPicture);
}

} // namespace player
