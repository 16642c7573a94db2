#include "image/stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "image/exceptions.h"
#include "image/scope_exit.h"

namespace tinct {

int64_t TStream::Size() {
  const int64_t here = Position();
  const int64_t end = Seek(0, TSeekOrigin::End);
  Seek(here, TSeekOrigin::Beginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  if (count != 0 && Read(buffer, count) != count) throw EReadError(msg::kStreamRead);
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError(msg::kStreamWrite);
}

namespace {

int64_t ClampedSeek(size_t pos, size_t size, int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = int64_t(pos);
  if (origin == TSeekOrigin::End) base = int64_t(size);
  const int64_t target = base + offset;
  return target < 0 ? 0 : target;
}

size_t ReadFrom(std::span<const uint8_t> data, size_t& pos, void* buffer, size_t count) {
  if (pos >= data.size()) return 0;
  const size_t n = std::min(count, data.size() - pos);
  std::memcpy(buffer, data.data() + pos, n);
  pos += n;
  return n;
}

}  // namespace

size_t TMemoryStream::Read(void* buffer, size_t count) {
  return ReadFrom(data_, pos_, buffer, count);
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  if (count == 0) return 0;
  if (pos_ + count > data_.size()) data_.resize(pos_ + count);
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  pos_ = size_t(ClampedSeek(pos_, data_.size(), offset, origin));
  return int64_t(pos_);
}

size_t TBorrowedMemoryStream::Read(void* buffer, size_t count) {
  return ReadFrom(data_, pos_, buffer, count);
}

int64_t TBorrowedMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  pos_ = size_t(ClampedSeek(pos_, data_.size(), offset, origin));
  return int64_t(pos_);
}

namespace {

std::FILE* OpenFile(const std::string& name, TFileMode mode) {
  if (mode == TFileMode::OpenRead) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    struct stat info {};
    if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
      std::fclose(file);  // a folder opens, but holds no bytes to read
      file = nullptr;
    }
    if (!file) throw EFOpenError(FormatMessage(msg::kFileOpen, {name}));
    return file;
  }
  // "x": the file is made by this open, never an existing one (O_EXCL).
  std::FILE* file = std::fopen(name.c_str(), mode == TFileMode::CreateNew ? "wbx" : "wb");
  if (!file) throw EFCreateError(FormatMessage(msg::kFileCreate, {name}));
  return file;
}

}  // namespace

TFileStream::TFileStream(const std::string& name, TFileMode mode)
    : TFileStream(OpenFile(name, mode)) {}

TFileStream::TFileStream(std::FILE* file)
    : buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)), file_(file) {
  std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

std::unique_ptr<TFileStream> TFileStream::CreateUnnamed(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return nullptr;
  }
  return std::make_unique<TFileStream>(file);
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

size_t TFileStream::Read(void* buffer, size_t count) {
  return std::fread(buffer, 1, count, file_);
}

size_t TFileStream::Write(const void* buffer, size_t count) {
  return std::fwrite(buffer, 1, count, file_);
}

void TFileStream::Flush() {
  if (std::fflush(file_) != 0) throw EWriteError(msg::kStreamWrite);
}

namespace {

// Linking a descriptor by itself (AT_EMPTY_PATH) needs no path walk; systems before Linux 6.10
// allow it only to a privileged process. Cleared once the descriptor's entry in /proc has linked
// a file where that was refused.
std::atomic<bool> linkByDescriptor = true;

bool LinkThroughProc(int fd, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool TFileStream::LinkAs(const std::string& name) {
  const int fd = ::fileno(file_);
  if (!linkByDescriptor.load(std::memory_order_relaxed)) return LinkThroughProc(fd, name);
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return true;
  // A refusal says ENOENT, as a missing folder does: only /proc tells the two apart.
  if (errno != ENOENT && errno != EPERM) return false;
  if (!LinkThroughProc(fd, name)) return false;
  linkByDescriptor = false;
  return true;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::Beginning ? SEEK_SET
                     : origin == TSeekOrigin::Current ? SEEK_CUR
                                                      : SEEK_END;
  if (!(offset == 0 && origin == TSeekOrigin::Current)) std::fseek(file_, long(offset), whence);
  return int64_t(std::ftell(file_));
}

std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  TFileStream file(name, TFileMode::OpenRead);
  std::vector<uint8_t> bytes(size_t(file.Size()));
  file.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

bool ReadSmallFile(const std::string& name, std::vector<uint8_t>& bytes, size_t atMost) {
  bytes.clear();
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(FormatMessage(msg::kFileOpen, {name}));
  const ScopeExit closeFile([fd] { ::close(fd); });
  struct stat info {};
  // A folder opens, but holds no bytes to read.
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
    throw EFOpenError(FormatMessage(msg::kFileOpen, {name}));
  if (!S_ISREG(info.st_mode) || uint64_t(info.st_size) > atMost) return false;
  // Taken at the size it has now, without a last read to find its end.
  bytes.resize(size_t(info.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(msg::kStreamRead);
    if (n == 0) break;  // shorter than it was when asked
    got += size_t(n);
  }
  bytes.resize(got);
  return true;
}

namespace {

// The folder a file of that name goes in, as the name gives it.
std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

// Cleared once a folder or the system shows it has no unnamed files to link.
std::atomic<bool> unnamedFiles = true;

// `write`'s bytes in an unnamed file in the folder of `target`, for LinkAs to name: nothing is
// left behind whatever ends the process before. Null when the system or the folder has no such
// files (the caller then takes a temporary name), having written nothing.
std::unique_ptr<TFileStream> WriteUnnamed(const std::string& target,
                                          const std::function<void(TStream&)>& write) {
  if (!unnamedFiles.load(std::memory_order_relaxed)) return nullptr;
  std::unique_ptr<TFileStream> file = TFileStream::CreateUnnamed(FolderOf(target));
  if (!file) {
    // A system or file system without unnamed files; a missing or read-only folder says
    // nothing of the next one.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) unnamedFiles = false;
    return nullptr;
  }
  write(*file);
  file->Flush();
  return file;
}

// Makes a hidden name beside `target` with `make`, trying names until one is not taken (`make`
// returns false with errno EEXIST for a taken one). The name made, or empty.
std::string MakeBeside(const std::string& target,
                       const std::function<bool(const std::string&)>& make) {
  // Shared by every thread that saves: a batch writes several files at once.
  static std::atomic<unsigned> counter = 0;
  // The target's name with this process and a count to tell attempts apart.
  static const std::string process = std::to_string(::getpid());
  const size_t slash = target.find_last_of('/');
  const std::string stem =
      (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + "." +
      target.substr(slash + 1) + "." + process + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem + std::to_string(counter++) + ".tmp";
    if (make(name)) return name;
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace

std::string WhyNotCreated(const std::string& name) {
  const std::string folder = FolderOf(name);
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0)
    return errno == ENOENT ? "no folder " + folder : "the folder " + folder + " cannot be reached";
  if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
  return {};
}

void SaveFileReplacing(const std::string& name, const std::function<void(TStream&)>& write) {
  const auto cannotCreate = [&] {
    return EFCreateError(FormatMessage(msg::kFileCreate, {name}), WhyNotCreated(name));
  };
  // A name not taken yet, a batch's usual case, gets an unnamed file linked under it without
  // being asked about first.
  std::unique_ptr<TFileStream> written = WriteUnnamed(name, write);
  if (written) {
    if (written->LinkAs(name)) return;
    if (errno != EEXIST) {
      unnamedFiles = false;
      written.reset();
    }
  }
  // A link is written through: the file it names gets the new contents.
  std::string target = name;
  struct stat existing {};
  bool exists = ::lstat(target.c_str(), &existing) == 0;
  if (exists && S_ISLNK(existing.st_mode)) {
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::canonical(target, ec);
    if (!ec) target = resolved.string();
    exists = ::stat(target.c_str(), &existing) == 0;
    written.reset();  // in the link's folder, perhaps not on the file's file system
  }
  // A file that may not be written stays as it is, as an open for writing would leave it.
  if (exists && (S_ISDIR(existing.st_mode) || ::access(target.c_str(), W_OK) != 0))
    throw cannotCreate();
  if (!exists) {
    // A link to no file, or a file removed meanwhile.
    if (!written) written = WriteUnnamed(target, write);
    if (written && written->LinkAs(target)) return;
  }

  // The new contents under a temporary name, which then replaces the file.
  std::unique_ptr<TFileStream> temp;
  const std::string tempName =
      written ? MakeBeside(target, [&](const std::string& n) { return written->LinkAs(n); })
              : MakeBeside(target, [&](const std::string& n) {
                  try {
                    temp = std::make_unique<TFileStream>(n, TFileMode::CreateNew);
                    return true;
                  } catch (const EFCreateError&) {
                    std::error_code ec;
                    errno = std::filesystem::exists(std::filesystem::symlink_status(n, ec))
                                ? EEXIST
                                : ENOENT;  // not a name clash
                    return false;
                  }
                });
  if (!tempName.empty()) {
    try {
      if (temp) {
        write(*temp);
        temp->Flush();
      }
      temp.reset();
      written.reset();
      if (exists) ::chmod(tempName.c_str(), existing.st_mode & 07777);
      if (std::rename(tempName.c_str(), target.c_str()) != 0) throw cannotCreate();
    } catch (...) {
      temp.reset();
      std::remove(tempName.c_str());
      throw;
    }
    return;
  }
  // The folder takes no new file, but the file itself may be writable: the bytes are made
  // first, so that only a failing disk can leave it short.
  TMemoryStream bytes;
  write(bytes);
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(target, TFileMode::Create);
  } catch (const EFCreateError&) {
    throw cannotCreate();
  }
  file->WriteBuffer(bytes.Memory(), bytes.Bytes().size());
  file->Flush();
}

}  // namespace tinct
