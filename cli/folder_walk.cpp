#include "cli/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "cli/batch_runner.h"
#include "cli/path_resolver.h"

namespace tinct {

namespace {

struct FolderId {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> IdOf(const std::string& path) {
  struct stat s {};
  if (::stat(path.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) return std::nullopt;
  return FolderId{s.st_dev, s.st_ino};
}

// A folder's entries, sorted by name, each marked as a subfolder or not. Links are told by
// what they point at only when it is a file: a link to a folder counts as neither.
struct Entry {
  std::string name;
  enum { File, Folder, Other } type;
};

bool ReadFolder(const std::string& path, std::vector<Entry>& entries, std::string& error) {
  entries.clear();
  DIR* dir = ::opendir(path.c_str());
  if (!dir) {
    error = std::strerror(errno);
    return false;
  }
  while (const dirent* d = ::readdir(dir)) {
    if (d->d_name[0] == '.') continue;
    Entry entry{d->d_name, Entry::Other};
    unsigned char type = d->d_type;
    struct stat s {};
    const std::string full = path + "/" + entry.name;
    if (type == DT_UNKNOWN && ::lstat(full.c_str(), &s) == 0) {
      type = S_ISDIR(s.st_mode)   ? DT_DIR
             : S_ISLNK(s.st_mode) ? DT_LNK
             : S_ISREG(s.st_mode) ? DT_REG
                                  : DT_UNKNOWN;
    }
    if (type == DT_DIR) entry.type = Entry::Folder;
    if (type == DT_REG) entry.type = Entry::File;
    if (type == DT_LNK && ::stat(full.c_str(), &s) == 0 && S_ISREG(s.st_mode))
      entry.type = Entry::File;
    if (entry.type != Entry::Other) entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return true;
}

// A folder's files are taken or passed over by their first bytes (TellFolderFiles), after the
// walk: the walk itself only lists folders.
class TFolderWalk {
 public:
  TFolderWalk(TBatchInputs& inputs, bool recursive, std::optional<FolderId> skip)
      : inputs_(inputs), recursive_(recursive), skip_(skip) {}

  // The indices in `inputs.files` of the folders' files, whose kind is still to be told.
  std::vector<size_t>& Untold() { return untold_; }

  // `folder` is `root` or one of its subfolders; its files' names below -d start after `root`.
  void Walk(const std::string& folder, size_t nameStart) {
    std::vector<Entry> entries;
    std::string error;
    if (!ReadFolder(folder, entries, error)) {
      inputs_.refused.emplace(inputs_.files.size(), folder + ": cannot be read: " + error);
      inputs_.files.push_back({folder, 0, ImageFormat::None});
      return;
    }
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    for (const Entry& entry : entries) {
      std::string path = prefix + entry.name;
      if (entry.type == Entry::Folder) {
        if (recursive_ && !(skip_ && IdOf(path) == skip_)) Walk(path, nameStart);
        continue;
      }
      untold_.push_back(inputs_.files.size());
      inputs_.files.push_back({std::move(path), uint32_t(nameStart), ImageFormat::None});
    }
  }

 private:
  TBatchInputs& inputs_;
  bool recursive_;
  std::optional<FolderId> skip_;
  std::vector<size_t> untold_;
};

// Tells the kind of each of the `untold` inputs by its first bytes, on up to `threads` threads:
// a tree of a hundred thousand files would otherwise be opened one by one before the first job.
// Each thread takes the next block of files, and each kind is written by one thread only.
void TellFolderFiles(std::vector<TBatchInput>& files, const std::vector<size_t>& untold,
                     unsigned threads) {
  constexpr size_t kBlock = 256;
  std::atomic<size_t> next{0};
  const auto tell = [&] {
    for (size_t from; (from = next.fetch_add(kBlock, std::memory_order_relaxed)) < untold.size();) {
      for (size_t i = from; i < std::min(untold.size(), from + kBlock); ++i)
        files[untold[i]].kind = ImageFormatOfContent(files[untold[i]].path);
    }
  };
  const size_t useful = (untold.size() + kBlock - 1) / kBlock;
  if (threads <= 1 || useful <= 1) return tell();
  RunOnNewThreads(unsigned(std::min<size_t>(threads, useful)), [&](unsigned) { tell(); });
}

// Drops the folders' files that Tinct does not open, keeping the order, and moves the refusals
// to their inputs' new indices.
void DropUntaken(TBatchInputs& inputs, const std::vector<size_t>& untold) {
  std::vector<bool> drop(inputs.files.size(), false);
  for (size_t index : untold) drop[index] = inputs.files[index].kind == ImageFormat::None;
  std::map<size_t, std::string> refused;
  size_t kept = 0;
  for (size_t i = 0; i < inputs.files.size(); ++i) {
    if (drop[i]) continue;
    if (auto it = inputs.refused.find(i); it != inputs.refused.end())
      refused.emplace(kept, std::move(it->second));
    if (kept != i) inputs.files[kept] = std::move(inputs.files[i]);
    ++kept;
  }
  inputs.files.resize(kept);
  inputs.refused = std::move(refused);
}

}  // namespace

ImageFormat ImageFormatOfContent(const std::string& path) {
  std::array<unsigned char, 8> head{};
  ssize_t got = -1;
  if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    got = ::read(fd, head.data(), head.size());
    ::close(fd);
  }
  static constexpr std::array<unsigned char, 8> kPng{137, 80, 78, 71, 13, 10, 26, 10};
  if (got == 8 && head == kPng) return ImageFormat::Png;
  if (got >= 2 && head[0] == 'B' && head[1] == 'M') return ImageFormat::Bmp;
  return ImageFormatOf(path);
}

namespace {

// Whether a given name is a folder: by the entry type of its folder's listing when that folder
// holds many of the names, else (and for links) by a stat, which would come before the first job.
bool IsFolder(const std::string& name, TPathResolver& paths) {
  const int type = paths.EntryType(name);
  if (type == DT_DIR) return true;
  if (type == DT_REG) return false;
  struct stat s {};
  return ::stat(name.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

}  // namespace

TBatchInputs CollectInputs(const std::vector<std::string>& names, bool recursive,
                           const std::string& skip, TPathResolver& paths, unsigned threads) {
  TBatchInputs inputs;
  TFolderWalk walk(inputs, recursive, skip.empty() ? std::nullopt : IdOf(skip));
  for (const std::string& name : names) {
    if (IsFolder(name, paths)) {
      walk.Walk(name, name.back() == '/' ? name.size() : name.size() + 1);
      continue;
    }
    const size_t slash = name.find_last_of('/');
    inputs.files.push_back(
        {name, uint32_t(slash == std::string::npos ? 0 : slash + 1), ImageFormatOf(name)});
  }
  if (!walk.Untold().empty()) {
    TellFolderFiles(inputs.files, walk.Untold(), threads);
    DropUntaken(inputs, walk.Untold());
  }
  return inputs;
}

}  // namespace tinct
