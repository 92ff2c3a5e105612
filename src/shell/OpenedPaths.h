#pragma once
// Files and folders given to the program from outside its window (its command line, or a
// later start that hands them to the running window): which page takes each of them, the way
// the page's own Add and Load buttons would have taken it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvalis::shell {

enum class OpenedPathKind {
    Missing,    // nothing by that name
    DvdSource,  // an ISO image, a folder holding VIDEO_TS, or a VIDEO_TS folder itself
    Video,      // a file of a type the DVD burner's file picker offers
    DiscItem,   // any other file or folder, for a data disc
};

struct OpenedPath {
    OpenedPathKind kind = OpenedPathKind::Missing;
    // What the page opens: the path itself, or for a VIDEO_TS folder the DVD folder above it.
    std::string path;
};

OpenedPath ClassifyOpenedPath(const std::string& path);

// A path of the command line as a full path, resolved against the working folder of the
// start that was given it ("." and ".." parts taken out, no trailing separator), so that it
// still names the same file when another process opens it.
std::string ResolveCommandLinePath(const std::string& path, const std::string& workingFolder);

// What a set of paths turns into. The disc page's two kinds share one list, so videos and
// other items go into it together, in their order; the page shows the DVD burner when all of
// them are videos and the CD burner otherwise (a data disc holds any file). Only one DVD
// can be open at a time: the first DVD source is opened, later ones are not.
struct OpenPlan {
    std::vector<std::string> missing;
    std::optional<std::string> dvdSource;
    std::vector<std::string> otherDvdSources;
    std::vector<std::string> discItems;
    int32_t discKind = 0;   // kPageDvdBurner or kPageCdBurner; 0 without disc items
    int32_t shownKind = 0;  // the page of the first path that opens something; 0 when none does
};
OpenPlan PlanOpening(const std::vector<std::string>& paths);

}  // namespace orvalis::shell
