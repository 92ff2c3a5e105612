/*
 * Sorts paths handed in from outside into what would open them, and plans the opening of a whole
 * set. ClassifyOpenedPath checks that a path exists, then whether it is a folder shaped like a
 * DVD, then tests the ISO and video picker filters through MatchesFilter. PlanOpening classifies
 * each path in order and gathers the results into an OpenPlan, settling the disc page only once
 * every item has been seen. ResolveCommandLinePath makes an argument absolute and normalised
 * before it is classified.
 */
#include "shell/OpenedPaths.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "shell/CMainWnd.h"
#include "shell/FilePickers.h"

namespace orvalis::shell {

namespace {

constexpr std::string_view kVideoFolderName = "VIDEO_TS";

// Only ASCII letters are folded; the bytes of other characters, such as UTF-8 sequences, stay as
// they are.
std::string LowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The text after the last separator; a path without one is its own name, and a trailing separator
// gives an empty name.
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind(platform::kPathSeparator);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives the lone root separator, and a path without a separator comes back
// unchanged.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind(platform::kPathSeparator);
    if (slash == std::string::npos) return path;
    return slash == 0 ? std::string(1, platform::kPathSeparator) : path.substr(0, slash);
}

// Whether the file name matches one of a picker filter's patterns ("*.mp4;*.mkv"), without
// regard to case as the picker matches them.
bool MatchesFilter(const std::string& path, FileMode mode) {
    const std::string name = LowerAscii(NameOf(path));
    std::string_view patterns = FilterOfMode(mode).pattern;
    while (!patterns.empty()) {
        // Walking "*.mp4;*.mkv": end is 5, so the pattern is "*.mp4" and the prefix is dropped
        // through the ';'. The next find fails, so end is the remaining size 5, the pattern is
        // "*.mkv" and patterns becomes empty.
        const size_t end = std::min(patterns.find(';'), patterns.size());
        std::string_view pattern = patterns.substr(0, end);
        patterns.remove_prefix(std::min(end + 1, patterns.size()));
        // Only "*suffix" patterns count; a bare "*" or a pattern of any other shape is skipped.
        if (pattern.size() < 2 || pattern[0] != '*') continue;
        const std::string suffix = LowerAscii(std::string(pattern.substr(1)));
        // The name must be longer than the suffix, so a file named just ".mp4" does not match
        // "*.mp4".
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
    }
    return false;
}

}  // namespace

OpenedPath ClassifyOpenedPath(const std::string& path) {
    // Missing keeps the path as given, so the caller can report it.
    if (path.empty() || !platform::PathExists(path)) return {OpenedPathKind::Missing, path};
    if (platform::IsFolder(path)) {
        // The DVD to Video page reads a DVD folder through its VIDEO_TS folder.
        if (platform::IsFolder(platform::JoinPath(path, std::string(kVideoFolderName))))
            return {OpenedPathKind::DvdSource, path};
        // The name comparison is case-sensitive: only a folder named exactly VIDEO_TS is taken for
        // its parent.
        if (NameOf(path) == kVideoFolderName) return {OpenedPathKind::DvdSource, ParentOf(path)};
        return {OpenedPathKind::DiscItem, path};
    }
    // ISO is tested before video, so a suffix present in both filters makes a DvdSource.
    if (MatchesFilter(path, FileMode::Iso)) return {OpenedPathKind::DvdSource, path};
    if (MatchesFilter(path, FileMode::Video)) return {OpenedPathKind::Video, path};
    return {OpenedPathKind::DiscItem, path};
}

std::string ResolveCommandLinePath(const std::string& path, const std::string& workingFolder) {
    namespace fs = std::filesystem;
    if (path.empty()) return path;
    fs::path full(path);
    // An empty workingFolder leaves a relative path relative, because joining onto an empty path
    // gives the path itself.
    if (full.is_relative()) full = fs::path(workingFolder) / full;
    // ".." is taken out through the file system where it can be: across a link it leads to
    // the parent of the link's target, not of the link.
    if (std::any_of(full.begin(), full.end(), [](const fs::path& part) { return part == ".."; })) {
        std::error_code error;
        fs::path real = fs::weakly_canonical(full, error);
        // If the file system cannot resolve the path, lexically_normal below still removes the
        // ".." parts as text.
        if (!error) full = real;
    }
    std::string text = full.lexically_normal().string();
    while (text.size() > 1 && text.back() == platform::kPathSeparator) text.pop_back();
    return text;
}

// Missing paths and every DVD source after the first leave through continue, so they never set
// shownKind.
OpenPlan PlanOpening(const std::vector<std::string>& paths) {
    OpenPlan plan;
    bool allVideos = true;
    for (const std::string& given : paths) {
        const OpenedPath opened = ClassifyOpenedPath(given);
        int32_t kind = 0;
        switch (opened.kind) {
        case OpenedPathKind::Missing:
            plan.missing.push_back(given);
            continue;
        case OpenedPathKind::DvdSource:
            if (plan.dvdSource) {
                plan.otherDvdSources.push_back(given);
                continue;
            }
            plan.dvdSource = opened.path;
            kind = kPageDvdToVideo;
            break;
        case OpenedPathKind::Video:
        case OpenedPathKind::DiscItem:
            allVideos = allVideos && opened.kind == OpenedPathKind::Video;
            plan.discItems.push_back(opened.path);
            kind = kPageCdBurner;  // settled below, once every item is known
            break;
        }
        // Only the first path that reaches this point sets the shown page; for [film.iso, a.mp4]
        // it stays the DVD to Video page.
        if (plan.shownKind == 0) plan.shownKind = kind;
    }
    if (!plan.discItems.empty()) plan.discKind = allVideos ? kPageDvdBurner : kPageCdBurner;
    if (plan.shownKind == kPageCdBurner) plan.shownKind = plan.discKind;
    return plan;
}

}  // namespace orvalis::shell
