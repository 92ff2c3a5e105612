/*
 * Builds the report fields for each job kind the command line runs, and writes those reports
 * through the shared ReportStore. JobReportRecorder is made before a job starts: when a report is
 * wanted, it loads the template and records the action, the backup type and the start time. After
 * the job, Completed or VerifyFailed sets the state and the error texts and calls Write. Write
 * puts in the objects, checksum and verification, then writes the report and prints its path or a
 * failure line. When no report is wanted, nothing touches the store at any point.
 */
#include "app/cli/CliReport.h"

#include <cstdio>

#include "disc/ImageBuilding.h"
#include "localization/LanguageCatalogue.h"
#include "projects/BurnJob.h"
#include "reports/ReportStore.h"

namespace orvalis::cli {

namespace {

constexpr std::string_view kBurnerTemplate = "iso-burner.html";

// Every key used in a report names a text of the "Messages" section.
std::string Text(const std::string& key) { return localization::LookUpText("Messages", key); }

// Any other file system gives an empty key, so the constructor sets an empty backup type.
std::string FileSystemKey(int32_t fileSystem) {
    switch (fileSystem) {
    case disc::kFileSystemJoliet: return "Joliet";
    case disc::kFileSystemIso9660: return "Iso9660";
    case disc::kFileSystemUdf: return "Isoudf";
    default: return {};
    }
}

}  // namespace

// The braces follow the field order: template, action, backup type, location, info title, object
// title, objects, checksum, verification. Checksum and verification start empty, for the caller to
// fill through Fields().
JobReportFields DataDiscBurnReport(int32_t fileSystem, std::string recorderText, std::vector<std::string> paths) {
    return {kBurnerTemplate, "BurnerCD", FileSystemKey(fileSystem), std::move(recorderText), "CDDiscBurned", "Object",
            std::move(paths), {}, {}};
}

JobReportFields DataIsoReport(int32_t fileSystem, std::string isoPath, std::vector<std::string> paths) {
    return {kBurnerTemplate, "BurnerCD", FileSystemKey(fileSystem), std::move(isoPath), "VUDUrived", "Object",
            std::move(paths), {}, {}};
}

JobReportFields DvdFolderReport(int32_t fileSystem, std::vector<std::string> videos) {
    // The location stays empty here; RunDvdFolder fills it through Fields() once the job has given
    // its result path.
    return DvdVideoReport(projects::kJobSaveAsFolder, fileSystem, {}, std::move(videos));
}

JobReportFields DvdVideoReport(int32_t mode, int32_t fileSystem, std::string location, std::vector<std::string> videos) {
    // Any mode other than the ISO or folder mode gets the disc-burned title.
    const char* title = mode == projects::kJobSaveAsIso      ? "VUDUrived"
                        : mode == projects::kJobSaveAsFolder ? "DVDFolderBurned"
                                                             : "DVDDiscBurned";
    return {kBurnerTemplate, "BurnerDVD", FileSystemKey(fileSystem), std::move(location), title, "Object",
            std::move(videos), {}, {}};
}

JobReportFields ToVideoReport(std::string outputFolder, std::string source) {
    // A whole source is converted, as the window's "All".
    return {"iso-extractor.html", "ConvertDVDVideo", "All", std::move(outputFolder), {}, {}, {std::move(source)}, {}, {}};
}

JobReportFields DiskImageReport(std::string imagePath, std::string object) {
    return {"byte-backup.html", "CreateImageFile", "ByteCopy", std::move(imagePath), "ImageFile", "Object",
            {std::move(object)}, {}, {}};
}

JobReportRecorder::JobReportRecorder(bool wanted, JobReportFields fields) : wanted_(wanted), fields_(std::move(fields)) {
    // With no report wanted, the store is never touched; Completed and VerifyFailed return early
    // for the same reason.
    if (!wanted_) return;
    reports::ReportStore& store = reports::ReportStore::Instance();
    // Templates are looked up under "ReportTheme/".
    store.LoadTemplate("ReportTheme/" + std::string(fields_.templateName));
    store.SetAction(Text(fields_.actionKey));
    store.SetBackupType(fields_.backupTypeKey.empty() ? std::string() : Text(fields_.backupTypeKey));
    store.MarkStarted();
}

void JobReportRecorder::Completed() {
    if (!wanted_) return;
    reports::ReportStore& store = reports::ReportStore::Instance();
    store.SetState(Text("Completed"));
    store.SetErrors(Text("None"));
    if (!fields_.infoTitleKey.empty()) store.SetInfoTitle(Text(fields_.infoTitleKey));
    Write();
}

void JobReportRecorder::VerifyFailed() {
    if (!wanted_) return;
    reports::ReportStore& store = reports::ReportStore::Instance();
    store.SetState(Text("NotCompleted"));
    store.SetErrors(Text("Error"));
    store.SetInfoTitle(Text("BurnDVDFailed"));
    Write();
}

void JobReportRecorder::Write() {
    reports::ReportStore& store = reports::ReportStore::Instance();
    store.MarkFinished();
    store.SetFileLocation(fields_.fileLocation);
    // The object list is cleared first, so only this job's objects go into the report.
    store.ClearObjects();
    for (const std::string& object : fields_.objects) store.AddObject(object);
    // Both details are added even when they are empty, as they are for jobs that neither hash nor
    // verify.
    store.AddDetail(Text("ReportChecksum"), fields_.checksum);
    store.AddDetail(Text("ReportVerification"), fields_.verification);
    if (!fields_.objectTitleKey.empty()) store.SetObjectTitle(Text(fields_.objectTitleKey));
    bool themeFailed = false;
    store.SetThemeFailureHandler([&] { themeFailed = true; });
    // Success is judged by whether the store's file list grew and no theme failure was signalled.
    const size_t before = store.ReportFiles().size();
    store.WriteReport(fields_.templateName, reports::ReportStore::Opening::DoNotOpen);
    if (themeFailed || store.ReportFiles().size() == before) {
        std::fprintf(stderr, "orvalis-cli: no report written: Invalid Report Theme.\n");
        return;
    }
    // Prints the first path in the store's file list.
    std::printf("Report: %s\n", store.ReportFiles().front().c_str());
}

}  // namespace orvalis::cli
