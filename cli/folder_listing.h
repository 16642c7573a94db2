#pragma once

#include <string>
#include <unordered_map>

namespace tinct {

// The entry types of the folders a batch asks about for many names, each folder read at most
// once: past kListAfter names of one folder, one listing costs less than a stat per name (a
// batch's inputs share a few folders, and its outputs mostly do not exist yet).
class TFolderListings {
 public:
  static constexpr unsigned kListAfter = 32;
  static constexpr int kNotListed = -1;  // fewer names asked so far, or the folder unreadable
  static constexpr int kAbsent = -2;     // no such entry, or no such folder

  // Counts a question about the entry `leaf` of `folder` and answers it from the folder's
  // listing: the entry's d_type (DT_UNKNOWN where the file system does not say), kAbsent or
  // kNotListed.
  int TypeOf(const std::string& folder, const std::string& leaf);

 private:
  struct Folder {
    unsigned asked = 0;
    bool listed = false;
    std::unordered_map<std::string, unsigned char> types;  // entry name -> d_type
  };
  std::unordered_map<std::string, Folder> folders_;
};

}  // namespace tinct
