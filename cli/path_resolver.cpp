#include "cli/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include "cli/open_file.h"

namespace tinct {

namespace fs = std::filesystem;

bool TPathResolver::IsLink(const fs::path& path) {
  switch (listings_.TypeOf(path.parent_path().native(), path.filename().native())) {
    case DT_LNK:
      return true;
    case DT_UNKNOWN:
    case TFolderListings::kNotListed: {
      struct stat s {};
      return ::lstat(path.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
    }
    default:
      return false;  // another kind of entry, or none
  }
}

fs::path TPathResolver::operator()(const fs::path& name) {
  const fs::path file = name.filename();
  if (file.empty() || file == "." || file == "..") return ResolvedPath(name);
  const fs::path parent = name.has_parent_path() ? name.parent_path() : fs::path(".");
  auto [folder, added] = folders_.try_emplace(parent.native());
  if (added) folder->second = ResolvedPath(parent);
  fs::path path = folder->second / file;
  if (IsLink(path)) path = ResolvedPath(path);
  return path;
}

}  // namespace tinct
