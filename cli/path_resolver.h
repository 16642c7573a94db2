#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "cli/folder_listing.h"

namespace tinct {

// ResolvedPath (open_file.h) for many names in few folders: each folder is resolved once, and
// then only a name that is itself a link is followed; a folder asked about for many names is
// read once for its entries instead of an lstat per name (TFolderListings). A batch asks one
// resolver everything it asks before its first job, so that a folder of inputs is read once.
class TPathResolver {
 public:
  std::string operator()(const std::string& name);

  // What the listing of the folder of `name` says of its last part: the entry's d_type
  // (DT_UNKNOWN where the file system does not say), TFolderListings::kAbsent, or
  // TFolderListings::kNotListed (also for a name that ends in no plain name, such as "a/..").
  int EntryType(const std::string& name);

 private:
  // The resolved folder of a name's folder as written.
  const std::string& Folder(std::string_view written);
  bool IsLink(const std::string& folder, const std::string& leaf, const std::string& path);

  std::unordered_map<std::string, std::string> folders_;  // as written -> resolved
  const std::string* lastWritten_ = nullptr;              // names come in runs of one folder
  const std::string* lastResolved_ = nullptr;
  TFolderListings listings_;  // of the resolved folders
};

}  // namespace tinct
