#pragma once
// --report of the job commands: after a job that ended well, the report the window writes
// for the same job (same template, same fields), in the report folder of the program, so
// that scripted jobs are recorded as well.

#include <string>
#include <string_view>
#include <vector>

namespace orvalis::cli {

// The fields a job's report holds; keys name texts of the "Messages" section, an empty key
// leaves the field as it is.
struct JobReportFields {
    std::string_view templateName;  // "iso-burner.html"
    std::string actionKey;
    std::string backupTypeKey;
    std::string fileLocation;
    std::string infoTitleKey;
    std::string objectTitleKey;
    std::vector<std::string> objects;
    std::string checksum;      // the SHA-256 of what the job wrote, when it wrote an image or a disc
    std::string verification;  // what reading a burned disc back found
};

// The report fields of the jobs the command line runs as the window does.
JobReportFields DataDiscBurnReport(int32_t fileSystem, std::string recorderText, std::vector<std::string> paths);
JobReportFields DataIsoReport(int32_t fileSystem, std::string isoPath, std::vector<std::string> paths);
JobReportFields DvdFolderReport(int32_t fileSystem, std::vector<std::string> videos);
// A DVD-Video job of a mode (projects::kJobBurnToDisc, kJobSaveAsIso, kJobSaveAsFolder); the
// location is the recorder's text for a burn, else filled in once the job has ended.
JobReportFields DvdVideoReport(int32_t mode, int32_t fileSystem, std::string location, std::vector<std::string> videos);
JobReportFields ToVideoReport(std::string outputFolder, std::string source);
JobReportFields DiskImageReport(std::string imagePath, std::string object);

// Started before the job when --report was given: records the start time and the fields
// known then. Completed() after a job that ended well writes the report and prints its path.
class JobReportRecorder {
public:
    JobReportRecorder(bool wanted, JobReportFields fields);
    JobReportFields& Fields() { return fields_; }
    void Completed();
    // A burn whose disc did not read back as written still leaves its report: the disc was
    // written, and the report says where it first differs.
    void VerifyFailed();

private:
    void Write();
    bool wanted_;
    JobReportFields fields_;
};

}  // namespace orvalis::cli
