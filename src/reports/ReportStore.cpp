/*
 * Keeps the report folder's listing and checks the report templates against SHA-512 digests built
 * into the program. The store is made once per process. Its constructor creates the report folder
 * under the user data root, records truncated machine and user names and lists the existing
 * reports; DeleteAllReports removes them and RefreshReportList rebuilds the list. CheckReportTheme
 * hashes each template beside the program through VerifyFileDigest.
 */
#include "reports/ReportStore.h"

#include <algorithm>
#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/MachineInfo.h"
#include "platform/Profile.h"
#include "platform/Sha512.h"
#include "platform/Paths.h"
#include "reports/ReportThemeDigests.h"

namespace orvalis::reports {
namespace {

constexpr size_t kMachineNameChars = 255;

// Each byte becomes two upper-case hex digits (pair holds them and the terminator), so a 64-byte
// digest gives the 128 characters the expected text is compared with.
std::string Sha512Hex(const std::string& bytes) {
    std::string hex;
    for (uint8_t byte : platform::Sha512(bytes)) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        hex += pair;
    }
    return hex;
}

}  // namespace

ReportStore& ReportStore::Instance() {
    // Built on the first call only; later calls return the same store.
    static ReportStore store(platform::ProgramFolder(), platform::UserDataRoot());
    return store;
}

ReportStore::ReportStore(std::string programFolder, const std::string& userDataRoot)
    : programFolder_(std::move(programFolder)) {
    // Without a data root there is nowhere to keep reports: the folder stays unmade.
    if (userDataRoot.empty()) return;
    appDataFolder_ = platform::JoinPath(userDataRoot, "Orvalis");
    reportFolder_ = platform::JoinPath(userDataRoot, "Orvalis/Report") + platform::kPathSeparator;
    // If the folder can be neither found nor made, the names and the list stay empty.
    if (!platform::IsFolder(reportFolder_) && !platform::CreateFolderPath(reportFolder_)) return;
    computerName_ = platform::TruncateCodePoints(platform::ComputerName(), kMachineNameChars);
    userName_ = platform::TruncateCodePoints(platform::UserName(), kMachineNameChars);
    RefreshReportList();
}

void ReportStore::RefreshReportList() {
    reportFiles_.clear();
    for (const platform::FolderEntry& entry : platform::ListFolder(reportFolder_)) {
        size_t dot = entry.name.rfind('.');
        // The suffix must be exactly ".html", case-sensitive; names without a dot are skipped.
        if (dot == std::string::npos || entry.name.compare(dot, std::string::npos, ".html") != 0) {
            continue;
        }
        reportFiles_.push_back(reportFolder_ + entry.name);
    }
    // Report names begin with their date and time, so the newest sorts first.
    std::sort(reportFiles_.begin(), reportFiles_.end(), std::greater<>());
}

bool ReportStore::DeleteAllReports() {
    bool allDeleted = true;
    for (const std::string& path : reportFiles_) {
        // Paths already gone do not count as failures; the list is emptied even when some deletion
        // failed.
        if (path.empty() || !platform::PathExists(path)) continue;
        if (!platform::DeleteFile(path)) allDeleted = false;
    }
    reportFiles_.clear();
    return allDeleted;
}

ResultCode ReportStore::CheckReportTheme() const {
    for (const TemplateDigest& entry : kReportTemplateDigests) {
        std::string path = programFolder_ + "ReportTheme" + platform::kPathSeparator +
                           std::string(entry.name);
        // Stops at the first template that fails and returns its code.
        if (ResultCode rc = VerifyFileDigest(path, entry.sha512)) return rc;
    }
    return kOk;
}

ResultCode VerifyFileDigest(const std::string& path, std::string_view expectedDigest) {
    std::optional<std::string> bytes = platform::ReadWholeFile(path);
    // An empty file fails before any hashing.
    if (!bytes || bytes->empty()) return kCannotSetUp;
    return Sha512Hex(*bytes) == expectedDigest ? kOk : kCannotSetUp;
}

}  // namespace orvalis::reports
