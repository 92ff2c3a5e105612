#pragma once

#include <string>

namespace orvalis::platform {

// The one path separator of this platform.
inline constexpr char kPathSeparator = '/';

// The folder of the running executable, with a trailing separator.
std::string ProgramFolder();

// The user's application-data root (the folder that holds every program's data), without
// a trailing separator. Empty when it cannot be found.
std::string UserDataRoot();

// The user's configuration and cache roots: $XDG_CONFIG_HOME (else ~/.config) and
// $XDG_CACHE_HOME (else ~/.cache), without a trailing separator. Empty when there is no home.
std::string UserConfigRoot();
std::string UserCacheRoot();

// The program's own folders below those roots, each root + "/Orvalis" (empty when the root
// is). Data holds what the person keeps (the reports); config the person's settings (the
// chosen language); cache what the program can make again (the staged transcoder, the
// listing of the last image, the authoring control file). The program folder itself may be
// read-only and shared by everybody, so nothing is ever written there.
std::string AppDataFolder();
std::string AppConfigFolder();
std::string AppCacheFolder();

// Joins two path pieces with exactly one separator between them.
std::string JoinPath(const std::string& folder, const std::string& name);

// The text after the last separator, and the text up to and including it.
std::string FileNameOf(const std::string& path);
std::string FolderOf(const std::string& path);

}  // namespace orvalis::platform
