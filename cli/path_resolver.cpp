#include "cli/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

#include "cli/open_file.h"

namespace tinct {

namespace {

namespace fs = std::filesystem;

// Names asked about in one folder before the folder is read whole: reading a large folder for
// a name or two would cost more than their lstats.
constexpr unsigned kListAfter = 32;

bool IsLinkEntry(const std::string& folder, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
  struct stat s {};
  return ::lstat((folder + "/" + entry.d_name).c_str(), &s) == 0 && S_ISLNK(s.st_mode);
}

// Puts the names of the folder's links into `links`; false when the folder could not be read
// though it may hold files (no read permission), so that each name is asked on its own.
bool ListLinks(const fs::path& folder, std::unordered_set<std::string>& links) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR;  // nothing there: no link either
  while (const dirent* entry = ::readdir(dir)) {
    if (IsLinkEntry(folder.native(), *entry)) links.insert(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

}  // namespace

bool TPathResolver::IsLink(Folder& folder, const fs::path& path) {
  // Listed once: a folder that cannot be read is asked name by name from then on.
  if (!folder.listed && ++folder.asked == kListAfter + 1)
    folder.listed = ListLinks(folder.resolved, folder.links);
  if (folder.listed) return folder.links.count(path.filename().native()) != 0;
  std::error_code error;
  return fs::is_symlink(path, error);
}

fs::path TPathResolver::operator()(const fs::path& name) {
  const fs::path file = name.filename();
  if (file.empty() || file == "." || file == "..") return ResolvedPath(name);
  const fs::path parent = name.has_parent_path() ? name.parent_path() : fs::path(".");
  auto [folder, added] = folders_.try_emplace(parent.native());
  if (added) folder->second.resolved = ResolvedPath(parent);
  fs::path path = folder->second.resolved / file;
  if (IsLink(folder->second, path)) path = ResolvedPath(path);
  return path;
}

}  // namespace tinct
