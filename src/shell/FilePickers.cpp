/*
 * File and folder pickers over the host's dialog. PickFiles and PickFolders build a
 * FileDialogRequest, and Ask runs it through the host and drops empty paths. A non-empty answer is
 * appended to the caller's request. A global counter, kept by a guard inside Ask, tells
 * PickerIsOpen whether a dialog is up.
 */
#include "shell/FilePickers.h"

#include "toolkit/Host.h"

namespace orvalis::shell {

using namespace DuiLib;

namespace {

// Only the ISO filter has a default extension.
constexpr FileFilter kIsoFilter{"ISO Files (*.iso)", "*.iso", ".ISO"};
constexpr FileFilter kVideoFilter{
    "Video Files (*.rmvb|*.rm|*.mpeg|*.mov|*.avi|*.wmv|*.asf|*.mp4|*.flv|*.fla|*.swf|*.m4v|*.3gp|*.dv|*.3g2|*.m4b|"
    "*.mkv|*.mts|*.divx|*.ogm|*.moi|*.vob|*.ajp|*.f4v|*.mqv|*.svi|*.vid|*.tod|*.hdmov|*.mod|*.mxf|*.lrv|*.mpg)",
    "*.rmvb;*.rm;*.mpeg;*.mov;*.avi;*.wmv;*.asf;*.mp4;*.flv;*.fla;*.swf;*.m4v;*.3gp;*.dv;*.3g2;*.m4b;*.mkv;*.mts;"
    "*.divx;*.ogm;*.moi;*.vob;*.ajp;*.f4v;*.mqv;*.svi;*.vid;*.tod;*.hdmov;*.mod;*.mxf;*.lrv;*.mpg",
    ""};
constexpr FileFilter kAudioFilter{
    "Audio Files (*.mp3|*.wav|*.ape|*.aiff|*.rps|*.mid|*.midi|*.m4a|*.m4p|*.au|*.ogg|*.wma|*.rm|*.ra|*.acd|*.amr|"
    "*.at3|*.caf|*.dss|*.m4r|*.nra|*.snd)",
    "*.mp3;*.wav;*.ape;*.aiff;*.rps;*.mid;*.midi;*.m4a;*.m4p;*.au;*.ogg;*.wma;*.rm;*.ra;*.acd;*.amr;*.at3;*.caf;"
    "*.dss;*.m4r;*.nra;*.snd",
    ""};

// The dialog's answer, or nothing when it was cancelled, failed or chose nothing usable.
int g_openPickers = 0;

// Returns nothing when there is no host, the dialog gives no result, or every path is empty.
std::vector<std::string> Ask(const FileDialogRequest& request) {
    IHost* host = GetHost();
    if (!host) return {};
    // The counter is raised for the dialog's whole run and lowered on every way out.
    struct OpenPicker {
        OpenPicker() { ++g_openPickers; }
        ~OpenPicker() { --g_openPickers; }
    } open;
    FileDialogResult result = host->ShowFileDialog(request);
    if (!result) return {};
    std::vector<std::string> paths;
    for (const std::string& path : *result) {
        if (!path.empty()) paths.push_back(path);
    }
    return paths;
}

}  // namespace

bool PickerIsOpen() { return g_openPickers > 0; }

FileFilter FilterOfMode(FileMode mode) {
    switch (mode) {
    case FileMode::Iso:
        return kIsoFilter;
    case FileMode::Video:
        return kVideoFilter;
    case FileMode::Audio:
        return kAudioFilter;
    }
    // Reached only for a value outside the enumeration.
    return kVideoFilter;
}

int PickFiles(FileRequest& request, FileMode mode) {
    FileFilter filter = FilterOfMode(mode);
    FileDialogRequest dialog;
    dialog.kind = FileDialogKind::OpenFile;
    dialog.owner = request.owner;
    dialog.filters = {{std::string(filter.text), std::string(filter.pattern)}};
    if (request.allFilesToo)
        dialog.filters.push_back({std::string(kAllFilesFilter.text), std::string(kAllFilesFilter.pattern)});
    dialog.initialFolder = request.initialFolder;
    dialog.fileName = request.presetName;
    dialog.defaultExtension = std::string(filter.defaultExtension);
    dialog.multiSelect = request.multiple;
    std::vector<std::string> paths = Ask(dialog);
    if (paths.empty()) return kPickCancelled;
    // Single selection keeps only the first path.
    if (!request.multiple) paths.resize(1);
    request.chosenPaths.insert(request.chosenPaths.end(), paths.begin(), paths.end());
    return kPickConfirmed;
}

int PickFolders(FolderRequest& request) {
    FileDialogRequest dialog;
    dialog.kind = FileDialogKind::OpenFolders;
    dialog.owner = request.owner;
    dialog.multiSelect = true;
    std::vector<std::string> folders = Ask(dialog);
    if (folders.empty()) return kPickCancelled;
    // Every folder is appended, and `folder` ends as the last one. Example: choosing A then B
    // leaves folder = B.
    for (const std::string& folder : folders) {
        request.chosenFolders.push_back(folder);
        request.folder = folder;
    }
    return kPickConfirmed;
}

}  // namespace orvalis::shell
