#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

#include "cli/folder_listing.h"

namespace tinct {

// ResolvedPath (open_file.h) for many names in few folders: each folder is resolved once, and
// then only a name that is itself a link is followed; a folder asked about for many names is
// read once for its links instead of an lstat per name (TFolderListings).
class TPathResolver {
 public:
  std::filesystem::path operator()(const std::filesystem::path& name);

 private:
  bool IsLink(const std::filesystem::path& path);

  std::unordered_map<std::string, std::filesystem::path> folders_;  // by the parent as written
  TFolderListings listings_;                                        // of the resolved folders
};

}  // namespace tinct
