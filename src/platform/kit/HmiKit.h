#pragma once
/// @file
/// The kit as an in-process host provides it: the variable store, the language database, the
/// picture folder behind the file-name service, the error-message service's reports, and the
/// registration of the kit's services under their ProgIDs.

#include "platform/kit/ErrorMessageService.h"
#include "platform/kit/KitVariables.h"
#include "platform/kit/LanguageDatabase.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/runtime/FaultSwitches.h"
#include "platform/toolkit/Backend.h"

#include <memory>
#include <string>

namespace platform {

/// The kit's services ready-made for a host: the variable store, the language database, the
/// file-name service over a picture folder and the error-message service with its report log.
/// A host owns it (beside its `ComponentRegistry`) for as long as its `ostrel::LoadedLibrary`.
class HmiKit {
  public:
    /// The kit with its pictures below `pictureFolder` (`Standard/OstrelHeader/*.gif`).
    HmiKit(FaultSwitches& faults, std::string pictureFolder);

    /// Registers the file-name and error-message services under the kit's ProgIDs.
    void registerServices(ComponentRegistry& registry);
    /// The file-name service then reuses its answers within each of the backend's picture rounds;
    /// until then it resolves every name it is asked for.
    void followPictureRounds(const Backend& backend) { m_pictureRounds = &backend; }

    /// The global variable object; 429 while the "variables" fault is on.
    std::shared_ptr<KitVariables> variables();
    /// The variables themselves, for the host to set (the resolution, the status words ...).
    KitVariables& store() { return *m_variables; }
    /// The language texts; `LanguageDatabase::loadFile` fills them from a `.lang` file.
    LanguageDatabase& language() { return m_language; }

    /// The folder the file-name service resolves picture names below.
    const std::string& pictureFolder() const { return m_pictureFolder; }
    /// Another picture folder, for the names resolved from now on.
    void setPictureFolder(std::string folder) { m_pictureFolder = std::move(folder); }

    /// Every report the error-message service took, in order.
    const ErrorReportLog& reports() const { return m_reports; }
    /// Where the error-message service writes each report besides the log (off by default).
    void setReportSinks(ReportSinks sinks) { m_reportSinks = sinks; }
    /// How many names the file-name service was asked for.
    long fileNameCalls() const { return m_fileNameCalls; }

  private:
    FaultSwitches& m_faults;
    std::shared_ptr<KitVariables> m_variables;
    LanguageDatabase m_language;
    std::string m_pictureFolder;
    ErrorReportLog m_reports;
    ReportSinks m_reportSinks;
    long m_fileNameCalls{0};
    const Backend* m_pictureRounds{nullptr};
};

} // namespace platform
