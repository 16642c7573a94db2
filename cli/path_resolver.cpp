#include "cli/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <optional>
#include <utility>

#include "cli/open_file.h"

namespace tinct {

namespace {

// `name` at its last '/': its folder as written ("." for none, "/" for the root) and its last
// part, or nothing when that part is no plain name ("", "." or "..").
std::optional<std::pair<std::string_view, std::string>> Split(std::string_view name) {
  const size_t slash = name.find_last_of('/');
  const std::string_view leaf = slash == std::string_view::npos ? name : name.substr(slash + 1);
  if (leaf.empty() || leaf == "." || leaf == "..") return std::nullopt;
  if (slash == std::string_view::npos) return std::pair{std::string_view("."), std::string(leaf)};
  std::string_view folder = name.substr(0, slash);
  while (!folder.empty() && folder.back() == '/') folder.remove_suffix(1);
  return std::pair{folder.empty() ? std::string_view("/") : folder, std::string(leaf)};
}

}  // namespace

const std::string& TPathResolver::Folder(std::string_view written) {
  if (lastWritten_ && *lastWritten_ == written) return *lastResolved_;
  auto [folder, added] = folders_.try_emplace(std::string(written));
  if (added) {
    folder->second = ResolvedPath(folder->first).native();
    // "/a/b/" and "/a/b" name one folder: its names are joined to it with one '/'.
    while (folder->second.size() > 1 && folder->second.back() == '/') folder->second.pop_back();
  }
  lastWritten_ = &folder->first;
  lastResolved_ = &folder->second;
  return folder->second;
}

bool TPathResolver::IsLink(const std::string& folder, const std::string& leaf,
                           const std::string& path) {
  switch (listings_.TypeOf(folder, leaf)) {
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

std::string TPathResolver::operator()(const std::string& name) {
  const auto place = Split(name);
  if (!place) return ResolvedPath(name).native();
  const std::string& folder = Folder(place->first);
  std::string path = folder;
  if (path.back() != '/') path += '/';
  path += place->second;
  if (IsLink(folder, place->second, path)) return ResolvedPath(path).native();
  return path;
}

int TPathResolver::EntryType(const std::string& name) {
  const auto place = Split(name);
  if (!place) return TFolderListings::kNotListed;
  return listings_.TypeOf(Folder(place->first), place->second);
}

}  // namespace tinct
