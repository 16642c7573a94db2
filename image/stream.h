#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tinct {

enum class TSeekOrigin { Beginning, Current, End };

// A byte stream: the small part of a toolkit stream the image readers and writers use.
class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to `count` bytes and answers how many were read (fewer only at the end).
  virtual size_t Read(void* buffer, size_t count) = 0;
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::Current); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::Beginning); }
  virtual int64_t Size();

  // All or nothing: fail with EReadError / EWriteError when fewer bytes move.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
};

// A stream over memory it owns; Memory() is the fast path of readers that can work in place.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return int64_t(data_.size()); }

  const uint8_t* Memory() const { return data_.data(); }
  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::vector<uint8_t> TakeBytes() {
    pos_ = 0;
    return std::move(data_);
  }
  void Clear() {
    data_.clear();
    pos_ = 0;
  }

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// A read-only stream over memory owned elsewhere (a fuzzer's input, a compiled-in resource).
class TBorrowedMemoryStream : public TStream {
 public:
  explicit TBorrowedMemoryStream(std::span<const uint8_t> bytes) : data_(bytes) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return int64_t(data_.size()); }

  const uint8_t* Memory() const { return data_.data(); }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// CreateNew makes a file that must not exist yet.
enum class TFileMode { OpenRead, Create, CreateNew };

// A file: OpenRead fails with EFOpenError, Create (which replaces a file) and CreateNew with
// EFCreateError.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& name, TFileMode mode);
  // Takes an open stream, which it closes.
  explicit TFileStream(std::FILE* file);
  // A file without a name in `folder`, which LinkAs names once it is written and which goes with
  // its stream when it never is; null, with errno set, when none can be made there.
  static std::unique_ptr<TFileStream> CreateUnnamed(const std::string& folder);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Pushes buffered bytes to the file; fails with EWriteError when the system cannot take them.
  void Flush();
  // Gives a CreateUnnamed file the name `name`, after a Flush; false, with errno set (EEXIST
  // when the name is taken), when it cannot.
  bool LinkAs(const std::string& name);

 private:
  // The stream's own buffer, given before any transfer: the C library would otherwise ask the
  // file's block size with an fstat of its own.
  static constexpr size_t kBufferSize = 65536;
  std::unique_ptr<char[]> buffer_;
  std::FILE* file_ = nullptr;
};

// Reads a whole file into memory (EFOpenError when it cannot be opened, as TFileStream's
// OpenRead; EReadError when the system fails a read).
std::vector<uint8_t> ReadWholeFile(const std::string& name);
// Reads a regular file of at most `atMost` bytes into `bytes`, whose old contents go and whose
// storage stays (a batch reads every file into one buffer): one open, fstat, read and close.
// False, having read nothing, for a larger file and for anything but a regular file (a pipe, a
// device behind a link): those are for reading as a stream, whose reader stops where their
// bytes stop making sense rather than holding all of them. Fails as ReadWholeFile does.
bool ReadSmallFile(const std::string& name, std::vector<uint8_t>& bytes, size_t atMost);

// Makes the file `name` from what `write` puts into the stream, so that no half-written file is
// ever left under that name: the bytes go into a new file beside it, which then takes its place
// (and an existing file's permissions). Whatever fails, the new file is removed and an existing
// one is left as it was. Where no file can be made beside it, the bytes are made in memory first
// and then written over it. Fails with EFCreateError ("ファイル %s を作成できません") when the
// file cannot be made, and with what `write` raises.
void SaveFileReplacing(const std::string& name, const std::function<void(TStream&)>& write);

// What stops a file being made under `name` when its folder is the cause ("no folder out",
// "out is not a folder"), else empty: the reason of a failure to create it.
std::string WhyNotCreated(const std::string& name);

}  // namespace tinct
