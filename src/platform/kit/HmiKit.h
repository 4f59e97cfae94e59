#pragma once
/// @file
/// The kit as an in-process host provides it: the variable store, the language database, the
/// picture folder behind the file-name service, the error-message service's reports, and the
/// registration of the kit's services under their ProgIDs.

#include "platform/kit/ErrorMessageService.h"
#include "platform/kit/KitVariables.h"
#include "platform/runtime/ComponentRegistry.h"
#include "platform/services/FileNameService.h"
#include "platform/services/LanguageDatabase.h"
#include "platform/toolkit/PictureSource.h"

#include <memory>
#include <set>
#include <string>

namespace platform {

class Failure;

/// The kit's services ready-made for a host: the variable store, the language database, the
/// file-name service over a picture folder and the error-message service with its report log.
/// A host owns it (beside its `ComponentRegistry`) for as long as its `ostrel::LoadedLibrary`.
class HmiKit {
  public:
    /// The kit with its pictures below `pictureFolder` (`Standard/OstrelHeader/*.gif`), loaded by
    /// `pictures`, the source the host hands the component (`Host::pictures`): the file-name service
    /// reuses its answers within each of its rounds and hands it the files it opened to check names,
    /// so that the picture loaded is the file checked. The source must outlive the kit's services.
    HmiKit(std::string pictureFolder, PictureSource& pictures);
    /// A kit for a host that shows no pictures: its file-name service resolves every name anew.
    explicit HmiKit(std::string pictureFolder);

    /// Registers the file-name and error-message services under the kit's ProgIDs.
    void registerServices(ComponentRegistry& registry);
    /// New instances of those services, as registerServices creates them.
    std::shared_ptr<FileNameService> newFileNames();
    /// A new error-message service writing to this kit's report log and sinks.
    std::shared_ptr<ErrorMessageService> newErrorMessages();
    /// The variable service to hand the component (`Host::variableService`).
    std::shared_ptr<KitVariables> variables() { return m_variables; }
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

  private:
    // Where people look, the name the file-name service refused and why.
    void tellRefusal(const std::string& relativeName, const Failure& refusal);

    std::shared_ptr<KitVariables> m_variables;
    LanguageDatabase m_language;
    std::string m_pictureFolder;
    ErrorReportLog m_reports;
    ReportSinks m_reportSinks;
    PictureSource* m_pictures{nullptr};
    std::set<std::string, std::less<>> m_refusalsTold; // names the file-name service refused
};

} // namespace platform
