#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tinct {

// ResolvedPath (open_file.h) for many names in few folders: each folder is resolved once, and
// then only a name that is itself a link is followed. A folder asked about for many names is
// read once for the links it holds, instead of one lstat per name: a batch's inputs share a
// few folders, and its outputs mostly do not exist yet.
class TPathResolver {
 public:
  std::filesystem::path operator()(const std::filesystem::path& name);

 private:
  struct Folder {
    std::filesystem::path resolved;
    unsigned asked = 0;
    bool listed = false;                    // `links` holds every link of the folder
    std::unordered_set<std::string> links;  // names of its entries that are links
  };
  bool IsLink(Folder& folder, const std::filesystem::path& path);

  std::unordered_map<std::string, Folder> folders_;  // by the name's parent as written
};

}  // namespace tinct
