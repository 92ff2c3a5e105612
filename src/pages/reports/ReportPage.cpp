/*
 * Shows the report store's files in the Reports page list and lets the user open, export or delete
 * them. FillReportList runs from a main-window hook and stores each report's full path as the
 * row's user data, which opening and exporting read back. Store() falls back to the process-wide
 * store when none was given, checked on every call.
 */
#include "pages/reports/ReportPage.h"

#include <cstdio>

#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"
#include "reports/ReportStore.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/FilePickers.h"
#include "shell/ShellLanguage.h"
#include "toolkit/ListImageTextElementUI.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

inline constexpr int kRowHeight = 30;
inline constexpr int kNoSelectionBoxWidth = 300;
inline constexpr int kNoSelectionBoxHeight = 170;
inline constexpr int kEmptyBoxWidth = 400;
inline constexpr int kEmptyBoxHeight = 170;

// Splits on '/' only: "reports/a.html" gives "a.html"; a path with no slash is returned whole.
std::string FileNamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "2021-3-7 14:05:09": month and day without leading zeros.
std::string ModifyTimeText(const std::string& path) {
    // Empty when the last-write time cannot be read; 7 March 2021 at 14:05:09 gives "2021-3-7
    // 14:05:09".
    std::optional<platform::LocalTime> t = platform::LastWriteTime(path);
    if (!t) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d %02d:%02d:%02d", t->year, t->month, t->day, t->hour, t->minute,
                  t->second);
    return text;
}

}  // namespace

ReportPage::ReportPage(reports::ReportStore* store) : store_(store) {}

void ReportPage::Bind(shell::CMainWnd& window) {
    window_ = &window;
    ctl_.ReportList = window.FindPageControl<CListUI>("ReportList");
    ctl_.BtnEmptyReport = window.FindPageControl("BtnEmptyReport");
    ctl_.BtnExportReport = window.FindPageControl("BtnExportReport");
    window.BindControl("BtnEmptyReport", DUI_MSGTYPE_CLICK, [this](TNotifyUI& msg) { return OnEmptyReports(msg); });
    window.BindControl("BtnExportReport", DUI_MSGTYPE_CLICK, [this](TNotifyUI& msg) { return OnExportReport(msg); });
    window.AddWindowNotify(DUI_MSGTYPE_LISTITEMDBCLICK, [this](TNotifyUI& msg) { return OnListItemDoubleClick(msg); });
    window.AddHook(shell::MainWndHook::FillReportList, [this](int) { FillReportList(); });
}

reports::ReportStore& ReportPage::Store() const { return store_ ? *store_ : reports::ReportStore::Instance(); }

// Reads the key from the "Messages" section of the shell's language catalogue.
std::string ReportPage::Message(const std::string& key) const { return shell::Catalogue().LookUpText("Messages", key); }

HWND ReportPage::Owner() const { return window_ ? window_->GetHWND() : nullptr; }

void ReportPage::FillReportList() {
    if (!ctl_.ReportList) return;
    ctl_.ReportList->RemoveAll();
    // Rows follow the order ReportFiles returns.
    for (const std::string& path : Store().ReportFiles()) {
        auto* row = new CListImageTextElementUI;
        row->SetFixedHeight(kRowHeight);
        row->SetText(0, FileNamePart(path));
        row->SetText(1, ModifyTimeText(path));
        row->SetUserData(path);
        ctl_.ReportList->Add(row);
    }
}

bool ReportPage::OnListItemDoubleClick(TNotifyUI& msg) {
    if (!msg.pSender || !ctl_.ReportList) return false;
    // Double clicks on rows of other lists return false so other handlers can take them.
    if (ctl_.ReportList->GetItemIndex(msg.pSender) < 0) return false;
    // The shell reports a report that is gone in its own way.
    platform::ShellOpen(msg.pSender->GetUserData());
    return true;
}

bool ReportPage::OnEmptyReports(TNotifyUI&) {
    if (!ctl_.ReportList) return false;
    reports::ReportStore& store = Store();
    // Every report goes at one click, and there is no way back: the user says yes first.
    // With nothing listed there is nothing to ask about.
    if (!store.ReportFiles().empty() || ctl_.ReportList->GetCount() > 0) {
        // Any answer but OK leaves every report and the list untouched.
        if (shell::ShowMessageBox(shell::kBoxQuestion, Owner(), Message("EmptyReports"), kEmptyBoxWidth,
                                  kEmptyBoxHeight) != shell::kBoxOk) {
            return true;
        }
    }
    // A report that cannot be deleted stays in the folder and is listed again at the next
    // start; nothing is shown.
    store.DeleteAllReports();
    ctl_.ReportList->RemoveAll();
    return true;
}

bool ReportPage::OnExportReport(TNotifyUI&) {
    if (!ctl_.ReportList) return false;
    const int index = ctl_.ReportList->GetCurSel();
    CControlUI* row = index >= 0 ? ctl_.ReportList->GetItemAt(index) : nullptr;
    // The same message covers an empty list and a list with no current row.
    if (ctl_.ReportList->GetCount() == 0 || !row) {
        shell::ShowMessageBox(shell::kBoxInformation, Owner(), Message("MSG0601"), kNoSelectionBoxWidth,
                              kNoSelectionBoxHeight);
        return true;
    }
    shell::FolderRequest request;
    request.owner = Owner();
    // An empty folder ends here as well, which keeps back() below from reading an empty string.
    if (shell::PickFolders(request) != shell::kPickConfirmed || request.folder.empty()) return true;
    const std::string source = row->GetUserData();
    std::string destination = request.folder;
    // "D:/out" becomes "D:/out/a.html"; a folder already ending in '/' gets no second one.
    if (destination.back() != '/') destination += '/';
    destination += FileNamePart(source);
    // Replaces an earlier copy; a copy onto the report itself fails and changes nothing.
    // Failures are silent.
    platform::CopyFileReplacing(source, destination);
    return true;
}

}  // namespace orvalis::pages
