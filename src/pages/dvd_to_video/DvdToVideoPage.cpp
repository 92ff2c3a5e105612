/*
 * Runs the DVD to Video page: a loaded DVD image or folder becomes one root node in the folder
 * tree, whose user data keeps the source path that every later step reads back. Selecting a node
 * lists that folder into the file list, and opening a node for the first time adds its sub-folders
 * as child nodes. Both go through CExtractISOProcessWnd in listing mode, which shares ListingState
 * across listings. Converting runs the same window in conversion mode and fills the report store
 * around the modal run, writing a report only on success. Bind must run first, since every handler
 * uses window_ and ctl_.
 */
#include "pages/dvd_to_video/DvdToVideoPage.h"

#include <map>
#include <memory>

#include "pages/dvd_to_video/CExtractISOProcessWnd.h"
#include "platform/Paths.h"
#include "reports/FormatSize.h"
#include "reports/ReportStore.h"
#include "shell/JobEndNotice.h"
#include "shell/CMainWnd.h"
#include "shell/CMessageBox.h"
#include "shell/FilePickers.h"
#include "shell/MainWndMessages.h"
#include "toolkit/ListImageTextElementUI.h"
#include "toolkit/ListLabelElementUI.h"

namespace orvalis::pages {

using namespace DuiLib;

namespace {

// FillOutputTypes copies these into OutputTypes and the combo in this order, so the combo's
// selected index picks the extension in OnConvert; index 0 gives "MP4".
constexpr const char* kOutputTypeNames[] = {"MP4", "MKV", "AVI", "MOV"};
constexpr int kOutputTypeHeight = 22;
constexpr int kTreeNodeHeight = 28;
constexpr int kFileRowHeight = 30;
constexpr UINT kNameColumnStyle = 0x8024;  // one line, vertically centred, end ellipsis
// Set only after a listing closed with kExtractDone, so a folder that holds no sub-folders is not
// read again each time it is opened.
constexpr UINT_PTR kFolderListedTag = 1;   // a folder node whose sub-folders were read
constexpr const char* kReportTemplatePath = "ReportTheme/iso-extractor.html";
constexpr const char* kReportTemplateName = "iso-extractor.html";

// The extension of a file name from its last dot on, the dot included; empty without one.
std::string ExtensionOf(const std::string& name) {
    // For example "VIDEO_TS.IFO" gives ".IFO". The result is both the icon cache key and the type
    // column, so ".IFO" and ".ifo" count as different kinds.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Folds only ASCII A to Z; every other byte must match exactly. OnItemExpand uses it to compare
// control class names.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Climbs parent links until a node has no parent; a null node stays null.
CTreeNodeUI* RootOf(CTreeNodeUI* node) {
    while (node && node->GetParentNode()) node = node->GetParentNode();
    return node;
}

// The folder button is shown so that the node can be opened, which is what raises the expand
// notice OnItemExpand handles; the check button is hidden.
CTreeNodeUI* MakeFolderNode(const std::string& text) {
    auto* node = new CTreeNodeUI;
    node->SetText(text);
    node->SetFixedHeight(kTreeNodeHeight);
    node->SetVisibleFolderBtn(true);
    node->SetVisibleCheckBtn(false);
    return node;
}

}  // namespace

// With a null store, Reports() falls back to the process-wide store on each call.
DvdToVideoPage::DvdToVideoPage(reports::ReportStore* reports) : reports_(reports) {}

reports::ReportStore& DvdToVideoPage::Reports() {
    return reports_ ? *reports_ : reports::ReportStore::Instance();
}

// Gives an empty string when the page is unbound, the window has no message section or the key is
// missing, so callers may show empty text.
std::string DvdToVideoPage::Message(const char* key) const {
    const localization::LanguageSection* section = window_ ? window_->MessagesSection : nullptr;
    if (!section) return {};
    auto it = section->find(key);
    return it == section->end() ? std::string() : it->second;
}

void DvdToVideoPage::Bind(shell::CMainWnd& window) {
    window_ = &window;
    ctl_.FileTree = window.FindPageControl<controls::CFileTreeUI>("FileTree");
    ctl_.ExtractFileList = window.FindPageControl<CListUI>("ExtractFileList");
    ctl_.BtnLoadISO = window.FindPageControl("BtnLoadISO");
    ctl_.BtnLoadFolder = window.FindPageControl("BtnLoadFolder");
    ctl_.BtnExtractISO = window.FindPageControl("BtnExtractISO");
    ctl_.ExComboDevice = window.FindPageControl<CComboUI>("ExComboDevice");

    window.BindControl("BtnLoadISO", DUI_MSGTYPE_CLICK, [this](TNotifyUI&) { return OnLoadIso(); });
    window.BindControl("BtnLoadFolder", DUI_MSGTYPE_CLICK, [this](TNotifyUI&) { return OnLoadFolder(); });
    window.BindControl("BtnExtractISO", DUI_MSGTYPE_CLICK, [this](TNotifyUI& msg) { return OnConvert(msg); });
    window.BindControl("FileTree", DUI_MSGTYPE_ITEMSELECT, [this](TNotifyUI&) { return OnTreeItemSelect(); });
    window.AddWindowNotify(DUI_MSGTYPE_ITEMEXPAND, [this](TNotifyUI& msg) { return OnItemExpand(msg); });
    window.AddHook(shell::MainWndHook::FillOutputTypes, [this](int) { FillOutputTypes(); });
    // A DVD given from outside the window loads as the Load buttons load one.
    window.AddPathHandler(shell::OpenedPathKind::DvdSource, [this](const std::vector<std::string>& paths) {
        // Only the first of several paths is loaded.
        if (!paths.empty()) LoadSource(paths.front());
    });
    // "Convert to Video…" is offered only while there is something to convert.
    window.AddMenuHook("Menu_Extractor.xml", [this](CPaintManagerUI& menu) {
        if (CControlUI* item = menu.FindControl("ItemExtractISOFile")) item->SetEnabled(RootNode() != nullptr);
    });
}

// ---- Loading and browsing ------------------------------------------------------------------

bool DvdToVideoPage::OnLoadIso() {
    shell::FileRequest request;
    request.owner = window_ ? window_->GetHWND() : nullptr;
    // A cancelled or empty choice leaves the current source and tree as they are.
    if (shell::PickFiles(request, shell::FileMode::Iso) != shell::kPickConfirmed || request.chosenPaths.empty()) {
        return true;
    }
    LoadSource(request.chosenPaths.front());
    return true;
}

bool DvdToVideoPage::OnLoadFolder() {
    shell::FolderRequest request;
    request.owner = window_ ? window_->GetHWND() : nullptr;
    if (shell::PickFolders(request) != shell::kPickConfirmed || request.chosenFolders.empty()) return true;
    LoadSource(request.chosenFolders.front());
    return true;
}

// For example "D:\Movies\Film.iso" becomes "D:/Movies/Film.iso", then "Film.iso", then "Film".
// Backslashes are turned into slashes first so either separator ends the name.
std::string DvdToVideoPage::DisplayNameOf(const std::string& path) {
    if (path.empty()) return {};
    std::string name = path;
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    if (size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(0, dot);
    return name;
}

// Texts are prepended while climbing, so the outermost folder comes first: root, then VIDEO_TS,
// then SUB gives "VIDEO_TS" + separator + "SUB" + separator. The root's own text is never
// included.
std::string DvdToVideoPage::RelativeNodePath(CTreeNodeUI* node) {
    if (!node || !node->GetParentNode()) return std::string(1, platform::kPathSeparator);
    std::string path;
    for (CTreeNodeUI* n = node; n && n->GetParentNode(); n = n->GetParentNode()) {
        path = n->GetText() + platform::kPathSeparator + path;
    }
    return path;
}

// LoadSource clears the tree and adds one node, so the node at index 0 is the source's root.
CTreeNodeUI* DvdToVideoPage::RootNode() const {
    return ctl_.FileTree ? ctl_.FileTree->GetNodeAt(0) : nullptr;
}

void DvdToVideoPage::LoadSource(const std::string& path) {
    // A new image is listed again by the archive tool.
    ListingState.Listed = 0;
    // The Listed flag is reset even when the tree is missing and nothing else happens.
    if (!ctl_.FileTree) return;
    ctl_.FileTree->RemoveAll();
    CTreeNodeUI* root = MakeFolderNode(DisplayNameOf(path));
    root->SetAttribute("inset", "2,0,0,0");
    // The full path is stored here; ListFolder and OnConvert take the source from the root's user
    // data.
    root->SetUserData(path);
    // A node the tree did not accept is deleted here and no selection follows.
    if (!ctl_.FileTree->Add(root)) {
        delete root;
        return;
    }
    // The tree tells the page about the selection, which lists the root.
    ctl_.FileTree->SelectItem(ctl_.FileTree->GetItemIndex(root));
}

// Returns 0 when there is no root, the page is unbound or the window cannot be created; callers
// treat anything but kExtractDone as nothing listed.
UINT DvdToVideoPage::ListFolder(CTreeNodeUI* node, std::vector<media::IsoEntry>& entries) {
    CTreeNodeUI* root = RootOf(node);
    if (!root || !window_) return 0;
    const std::string relative = RelativeNodePath(node);
    auto* wnd = new CExtractISOProcessWnd;
    wnd->Mode = kExtractModeList;
    wnd->SourcePath = root->GetUserData();
    // The window holds a pointer to this local string and to entries; both stay valid because
    // RunModal and Delete finish before the function returns.
    wnd->RelativePath = &relative;
    wnd->Entries = &entries;
    wnd->ArchiveState = &ListingState;
    UINT result = 0;
    if (wnd->CreatePopUp(window_->GetHWND(), kExtractWndWidth, kExtractWndHeight)) result = wnd->RunModal();
    // Delete is called whether or not the popup was created.
    wnd->Delete();
    return result;
}

bool DvdToVideoPage::OnTreeItemSelect() {
    if (!ctl_.FileTree) return true;
    CTreeNodeUI* node = ctl_.FileTree->GetNodeAt(ctl_.FileTree->GetCurSel());
    if (!node) return true;
    std::vector<media::IsoEntry> entries;
    // On any other close code the file list keeps what it showed before.
    if (ListFolder(node, entries) == kExtractDone) FillFileList(entries);
    return true;
}

bool DvdToVideoPage::OnItemExpand(TNotifyUI& msg) {
    CControlUI* button = msg.pSender;
    // Every expand notice of the window arrives here; only the folder button of a node in this
    // page's tree, and only when it turns selected (opening), is handled. Everything else returns
    // false for other handlers.
    if (!button || !EqualsIgnoringCase(button->GetClass(), "CheckBoxUI")) return false;
    auto* box = dynamic_cast<CCheckBoxUI*>(button);
    if (!box || !box->IsSelected()) return false;
    CControlUI* row = button->GetParent();
    auto* node = row ? dynamic_cast<CTreeNodeUI*>(row->GetParent()) : nullptr;
    if (!node || !ctl_.FileTree || node->GetTreeView() != ctl_.FileTree) return false;
    // A folder is read from the source on its first opening only.
    if (node->GetCountChild() > 0 || node->GetTag() == kFolderListedTag) return true;
    std::vector<media::IsoEntry> entries;
    // Without kExtractDone the node stays untagged, so the next opening tries the listing again.
    if (ListFolder(node, entries) == kExtractDone) node->SetTag(kFolderListedTag);
    for (const media::IsoEntry& e : entries) {
        // Only folder entries become child nodes; files appear only in the file list.
        if (e.IsFolder == 1) node->Add(MakeFolderNode(e.Name));
    }
    return true;
}

// Rebuilds the list with four columns: name, formatted size, "Folder" or the extension, and the
// entry's date text.
void DvdToVideoPage::FillFileList(const std::vector<media::IsoEntry>& entries) {
    CListUI* list = ctl_.ExtractFileList;
    if (!list) return;
    list->RemoveAll();
    IHost* host = GetHost();
    // One icon per kind of file; the host is asked by the name's extension only.
    std::map<std::string, std::shared_ptr<IHostImage>> icons;
    // Folders share the key "/", which cannot clash with an extension since those begin with a
    // dot; files without a dot share one key too.
    auto iconOf = [&](const media::IsoEntry& e) -> std::shared_ptr<IHostImage> {
        // Without a host no icon is asked for or cached.
        if (!host) return nullptr;
        const std::string key = e.IsFolder == 1 ? std::string("/") : ExtensionOf(e.Name);
        auto it = icons.find(key);
        if (it != icons.end()) return it->second;
        // The folder icon comes from the program folder's path; a file's icon is asked for by its
        // own name, the first file of each kind standing for the rest.
        auto icon = e.IsFolder == 1 ? host->SmallFileIcon(platform::ProgramFolder(), true)
                                    : host->SmallFileIcon(e.Name, false);
        icons.emplace(key, icon);
        return icon;
    };
    for (const media::IsoEntry& e : entries) {
        auto* row = new CListImageTextElementUI;
        row->SetFixedHeight(kFileRowHeight);
        row->SetText(0, e.Name);
        row->SetTextStyle(0, kNameColumnStyle);
        row->SetText(1, reports::FormatSize(e.Size));
        row->SetText(2, e.IsFolder == 1 ? std::string("Folder") : ExtensionOf(e.Name));
        row->SetText(3, e.DateTime);
        row->SetIcon(iconOf(e));
        // A row the list did not accept is deleted.
        if (!list->Add(row)) delete row;
    }
}

void DvdToVideoPage::FillOutputTypes() {
    CComboUI* combo = ctl_.ExComboDevice;
    if (!combo) return;
    combo->RemoveAll();
    // Rebuilt from the constant table each time the hook fires, so OutputTypes never grows across
    // calls.
    OutputTypes.assign(std::begin(kOutputTypeNames), std::end(kOutputTypeNames));
    for (const std::string& type : OutputTypes) {
        auto* item = new CListLabelElementUI;
        item->SetText(type);
        item->SetFixedHeight(kOutputTypeHeight);
        if (!combo->Add(item)) delete item;
    }
    // Selecting the first item makes the first output type the default for OnConvert.
    combo->SelectItem(0);
}

// ---- Converting ----------------------------------------------------------------------------

DvdToVideoPage::Selection DvdToVideoPage::CollectSelection(bool fromTree) const {
    // Returns no texts and no backupType when no tree node is selected.
    Selection selection;
    CListUI* list = ctl_.ExtractFileList;
    CTreeNodeUI* node = ctl_.FileTree ? ctl_.FileTree->GetNodeAt(ctl_.FileTree->GetCurSel()) : nullptr;
    if (!node) return selection;
    const bool root = node == RootNode();
    // The root gets no prefix, so selected list rows are named bare; a deeper node prefixes its
    // relative path, for example "VIDEO_TS/" giving "VIDEO_TS/VTS_01_1.VOB".
    std::string prefix = root ? std::string() : RelativeNodePath(node);
    bool partial = false;
    // The folder itself is named when asked from the tree, or when the list is missing or has no
    // selected row.
    if (fromTree || !list || list->GetSelectCount() == 0) {
        // The folder itself, without its trailing separator; the root names nothing.
        if (prefix.size() > 1) selection.texts.push_back(prefix.substr(0, prefix.size() - 1));
    } else {
        for (int index : list->GetSelectedItems()) {
            auto* row = dynamic_cast<CListTextElementUI*>(list->GetItemAt(index));
            // A row that is not a text element adds the prefix alone.
            selection.texts.push_back(prefix + (row ? row->GetText(0) : std::string()));
        }
        // Selecting 2 of 5 rows makes the job partial; selecting all 5 does not.
        partial = static_cast<int>(selection.texts.size()) != list->GetCount();
    }
    // "All" only for the root with nothing partial, such as the root with no rows selected or
    // every row selected; any deeper node gives "Partial".
    selection.backupType = Message(root && !partial ? "All" : "Partial");
    return selection;
}

// Needs a non-empty file list, a root node and a confirmed output folder, in that order; each
// missing one ends the click without touching the report store.
bool DvdToVideoPage::OnConvert(TNotifyUI& msg) {
    if (!window_) return true;
    const HWND owner = window_->GetHWND();
    if (!ctl_.ExtractFileList || ctl_.ExtractFileList->GetCount() == 0) {
        shell::ShowMessageBox(shell::kBoxInformation, owner, Message("MSG0206"), 300, 170);
        return true;
    }
    CTreeNodeUI* root = RootNode();
    if (!root) return true;
    const std::string source = root->GetUserData();

    shell::FolderRequest request;
    request.owner = owner;
    if (shell::PickFolders(request) != shell::kPickConfirmed) return true;
    const std::string outputFolder = request.folder;

    reports::ReportStore& store = Reports();
    store.LoadTemplate(kReportTemplatePath);
    store.SetAction(Message("ConvertDVDVideo"));
    // Reset first so that a job with no backupType does not keep the previous job's value.
    store.SetBackupType({});

    auto* wnd = new CExtractISOProcessWnd;
    if (ctl_.ExComboDevice) {
        int chosen = ctl_.ExComboDevice->GetCurSel();
        // With no selection or an index past OutputTypes, Extension stays empty.
        if (chosen >= 0 && chosen < static_cast<int>(OutputTypes.size())) wnd->Extension = OutputTypes[chosen];
    }
    // A click whose lParam is kExtractFromTree names the selected folder in the report rather than
    // the list rows.
    Selection selection = CollectSelection(msg.lParam == shell::kExtractFromTree);
    if (selection.backupType) store.SetBackupType(*selection.backupType);
    store.ClearObjects();
    for (const std::string& text : selection.texts) store.AddObject(text);
    // When nothing was named, such as for the root, the source path itself is the report's object.
    if (selection.texts.empty()) store.AddObject(source);
    store.SetFileLocation(outputFolder);

    wnd->SourcePath = source;
    wnd->OutputFolder = outputFolder;
    UINT result = 0;
    // MarkStarted runs on both branches so MarkFinished always follows a start; if the window
    // cannot be created, result stays 0 and takes the failure path.
    if (wnd->CreatePopUp(owner, kExtractWndWidth, kExtractWndHeight)) {
        store.MarkStarted();
        shell::JobEndNotice notice(owner, "ConvertDVDVideo");
        result = wnd->RunModal();
        // kExtractFailed and 0 both end as Failed.
        notice.Ended(result == kExtractDone      ? shell::JobEnd::Done
                     : result == kExtractStopped ? shell::JobEnd::Cancelled
                                                 : shell::JobEnd::Failed);
    } else {
        store.MarkStarted();
    }
    // Copied before Delete, after which the window's fields are gone.
    const std::string problem = wnd->Problem();
    wnd->Delete();
    store.MarkFinished();

    // Only a success writes the report; a failure sets state and errors and shows the message box
    // instead.
    if (result == kExtractDone) {
        store.SetState(Message("Completed"));
        store.SetErrors(Message("None"));
        // The headings are this job's own, not those a previous job left in the record.
        store.SetInfoTitle(Message("MSG0402"));
        store.SetObjectTitle(Message("Object"));
        store.WriteReport(kReportTemplateName);
    } else {
        store.SetState(Message("NotCompleted"));
        store.SetErrors(Message("Error"));
        // What went wrong, naming the image or the folder, under the general message.
        const std::string text = problem.empty() ? Message("MSG0614") : Message("MSG0614") + "\n" + problem;
        shell::ShowMessageBox(shell::kBoxError, owner, text, 380, 170);
    }
    return true;
}

}  // namespace orvalis::pages
