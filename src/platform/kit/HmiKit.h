#pragma once
// The kit as an in-process host provides it: the variable store, the language database, the
// picture folder behind the file-name service, the error-message service's reports, and the
// registration of the kit's services under their ProgIDs.

#include "platform/kit/ErrorMessageService.h"
#include "platform/kit/KitVariables.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/services/FileNameService.h"
#include "platform/services/LanguageDatabase.h"
#include "platform/toolkit/Backend.h"

#include <memory>
#include <set>
#include <string>

namespace platform {

class Failure;

class HmiKit {
  public:
    explicit HmiKit(std::string pictureFolder);

    // Registers the file-name and error-message services under the kit's ProgIDs.
    void registerServices(ComponentRegistry& registry);
    // New instances of those services, as registerServices creates them.
    std::shared_ptr<FileNameService> newFileNames();
    std::shared_ptr<ErrorMessageService> newErrorMessages();
    // The file-name service then reuses its answers within each of the backend's picture rounds,
    // and hands the files it opened to check names to the backend's loader; until then it resolves
    // every name it is asked for.
    void followPictureRounds(Backend& backend) { m_pictureRounds = &backend; }

    // The global variable object.
    std::shared_ptr<KitVariables> variables() { return m_variables; }
    KitVariables& store() { return *m_variables; }
    LanguageDatabase& language() { return m_language; }

    const std::string& pictureFolder() const { return m_pictureFolder; }
    void setPictureFolder(std::string folder) { m_pictureFolder = std::move(folder); }

    const ErrorReportLog& reports() const { return m_reports; }
    // Where the error-message service writes each report besides the log (off by default).
    void setReportSinks(ReportSinks sinks) { m_reportSinks = sinks; }

  private:
    // Where people look, the name the file-name service refused and why.
    void tellRefusal(const std::string& relativeName, const Failure& refusal);

    std::shared_ptr<KitVariables> m_variables;
    LanguageDatabase m_language;
    std::string m_pictureFolder;
    ErrorReportLog m_reports;
    ReportSinks m_reportSinks;
    Backend* m_pictureRounds{nullptr};
    std::set<std::string, std::less<>> m_refusalsTold; // names the file-name service refused
};

} // namespace platform
