#include "cli/folder_listing.h"

#include <dirent.h>

#include <cerrno>

namespace tinct {

namespace {

// The folder's entries with their types; false when it could not be read though it may hold
// entries (no read permission), so that each name is asked on its own.
bool List(const std::string& path, std::unordered_map<std::string, unsigned char>& types) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return errno == ENOENT || errno == ENOTDIR;  // nothing there
  while (const dirent* entry = ::readdir(dir)) types.emplace(entry->d_name, entry->d_type);
  ::closedir(dir);
  return true;
}

}  // namespace

int TFolderListings::TypeOf(const std::string& folder, const std::string& leaf) {
  Folder& f = folders_[folder];
  // Listed once: a folder that cannot be read is asked name by name from then on.
  if (!f.listed && ++f.asked == kListAfter + 1) f.listed = List(folder, f.types);
  if (!f.listed) return kNotListed;
  const auto entry = f.types.find(leaf);
  return entry == f.types.end() ? kAbsent : entry->second;
}

}  // namespace tinct
