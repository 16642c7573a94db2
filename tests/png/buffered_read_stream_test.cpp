// The buffered read stream over files and memory: boundaries, end and stop states, MacBinary and
// the progress arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <unistd.h>

#include "image/stream.h"
#include "png/decode/buffered_read_stream.h"

namespace tinct {
namespace {

namespace fs = std::filesystem;

class Reader : public TOrbCustomReadStream {};

// A file of `size` bytes where byte i is i mod 251, removed again at the end of the test.
class TempFile {
 public:
  explicit TempFile(size_t size, std::vector<uint8_t> head = {}) {
    path_ = fs::temp_directory_path() /
            ("tinct_read_stream_" + std::to_string(::getpid()) + "_" + std::to_string(size));
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i % 251);
    std::copy(head.begin(), head.end(), bytes.begin());
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(size));
  }
  ~TempFile() { fs::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

uint32_t Expected(size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | uint8_t((at + i) % 251);
  return v;
}

TEST(ReadStream, ValueAcrossTheBufferEnd) {
  TempFile file(140000);
  TFileStream stream(file.path(), TFileMode::OpenRead);
  Reader r;
  r.OpenSource(stream, 0);
  r.Skip(65533);  // 3 bytes left in the buffer
  EXPECT_EQ(r.Available, 3);
  EXPECT_EQ(r.ReadLongBE(), Expected(65533));
  EXPECT_EQ(r.Position, 65537);
  EXPECT_EQ(r.ReadByte(), uint8_t(65537 % 251));
  // A skip beyond the buffer moves the source; the next read refills.
  const int past = r.Position + r.Available + 100;
  r.Skip(r.Available + 100);
  EXPECT_EQ(r.Available, 0);
  EXPECT_EQ(r.ReadLongBE(), Expected(size_t(past)));
  std::vector<uint8_t> block(size_t(140000 - past - 4));
  r.ReadBlock(block.data(), int(block.size()));
  EXPECT_EQ(block.back(), uint8_t(139999 % 251));
  EXPECT_FALSE(r.EndOfData);
  r.CloseSource();
  EXPECT_EQ(stream.Position(), 140000);
}

TEST(ReadStream, LargeBlockMatchesTheFile) {
  TempFile file(200000);
  TFileStream stream(file.path(), TFileMode::OpenRead);
  Reader r;
  r.OpenSource(stream, 0);
  r.ReadByte();
  std::vector<uint8_t> block(150000);
  r.ReadBlock(block.data(), int(block.size()));
  for (size_t i = 0; i < block.size(); i += 977) ASSERT_EQ(block[i], uint8_t((i + 1) % 251)) << i;
  EXPECT_EQ(r.ReadLongBE(), Expected(150001));
}

// The same bytes in memory or in a file: the reader must behave alike over either source.
enum class SourceKind { Memory, File };

class ReadStreamSource : public ::testing::TestWithParam<SourceKind> {
 protected:
  bool InMemory() const { return GetParam() == SourceKind::Memory; }

  // A source of the kind under test holding `bytes`, alive until the test ends.
  TStream& Open(const std::vector<uint8_t>& bytes) {
    if (InMemory()) {
      memory_ = std::make_unique<TMemoryStream>(bytes);
      return *memory_;
    }
    file_ = std::make_unique<TempFile>(bytes.size(), bytes);
    disk_ = std::make_unique<TFileStream>(file_->path(), TFileMode::OpenRead);
    return *disk_;
  }

  std::unique_ptr<TMemoryStream> memory_;
  std::unique_ptr<TempFile> file_;
  std::unique_ptr<TFileStream> disk_;
};

INSTANTIATE_TEST_SUITE_P(BothSources, ReadStreamSource,
                         ::testing::Values(SourceKind::Memory, SourceKind::File),
                         [](const ::testing::TestParamInfo<SourceKind>& info) {
                           return info.param == SourceKind::Memory ? "Memory" : "File";
                         });

TEST_P(ReadStreamSource, EndOfDataHoldsAsAState) {
  TStream& stream = Open({1, 2, 3, 4, 5});
  Reader r;
  r.OpenSource(stream, 0);
  r.ReadWordBE();
  uint8_t area[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  r.ReadBlock(area, 8);
  EXPECT_TRUE(r.EndOfData);
  EXPECT_EQ(area[0], 9);
  EXPECT_EQ(r.Position, 2);
  EXPECT_EQ(r.ReadByte(), 0);  // a byte is left, but the state holds
}

TEST(ReadStream, EndOfDataAndStop) {
  std::vector<uint8_t> bytes{1, 2, 3, 4, 5};
  TMemoryStream mem(bytes);
  Reader r;
  r.OpenSource(mem, 0);
  r.Skip(2);
  EXPECT_EQ(r.ReadLongBE(), 0u);  // 3 bytes left
  EXPECT_TRUE(r.EndOfData);
  Reader s;
  mem.SetPosition(0);
  s.OpenSource(mem, 0);
  s.ReadBlock(nullptr, 0);
  EXPECT_TRUE(s.Stopped);
  EXPECT_EQ(s.ReadByte(), 0);
  TMemoryStream empty;
  Reader e;
  e.OpenSource(empty, 0);
  EXPECT_TRUE(e.EndOfData);
  EXPECT_EQ(e.ReadLongBE(), 0u);
}

// A memory source hands out its bytes where they lie, a file source copies them as ReadBlock
// does; the end and stop states are ReadBlock's.
TEST_P(ReadStreamSource, BlockInPlace) {
  TStream& stream = Open({1, 2, 3, 4, 5});
  Reader r;
  r.OpenSource(stream, 0);
  r.ReadByte();
  uint8_t area[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  const uint8_t* got = r.ReadBlockInPlace(area, 3);
  EXPECT_EQ(got, InMemory() ? memory_->Memory() + 1 : area);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 3), (std::vector<uint8_t>{2, 3, 4}));
  EXPECT_EQ(r.Position, 4);
  EXPECT_EQ(r.ReadBlockInPlace(area, 2), area);  // one byte left
  EXPECT_TRUE(r.EndOfData);
  EXPECT_EQ(r.Position, 4);
  EXPECT_EQ(area[3], 9);
  Reader s;
  stream.SetPosition(0);
  s.OpenSource(stream, 0);
  s.ReadBlockInPlace(area, 0);
  EXPECT_TRUE(s.Stopped);
}

TEST_P(ReadStreamSource, MacBinaryHeader) {
  std::vector<uint8_t> bytes(200);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i % 251);
  std::fill(bytes.begin(), bytes.begin() + 128, 7);
  bytes[0] = 0;
  bytes[74] = 0;
  TStream& stream = Open(bytes);
  Reader r;
  r.SkipMacBinary = true;
  r.OpenSource(stream, 0);
  EXPECT_TRUE(r.MacBinarySkipped);
  EXPECT_EQ(r.Position, 128);
  EXPECT_EQ(r.ReadByte(), uint8_t(128 % 251));
  r.CloseSource();
  EXPECT_EQ(stream.Position(), 129);
}

TEST(ReadStream, MacBinaryHeaderWithNothingAfterItIsData) {
  TempFile exact(128, std::vector<uint8_t>(128, 0));
  TFileStream disk(exact.path(), TFileMode::OpenRead);
  Reader r;
  r.SkipMacBinary = true;
  r.OpenSource(disk, 0);
  EXPECT_FALSE(r.MacBinarySkipped);
  EXPECT_EQ(r.Position, 0);
}

class Recorder : public TOrbCustomReadStream {
 public:
  bool Progress(int percent) override {
    reported.push_back(percent);
    return false;
  }
  std::vector<int> reported;
};

TEST(ReadStream, ProgressStagesShareWhatIsLeft) {
  std::vector<uint8_t> bytes(1000);
  TMemoryStream mem(bytes);
  Recorder r;
  r.OpenSource(mem, 0);
  r.BeginProgress();
  r.BeginStage(TStageMeasure::BytesRead, 0, 30);
  EXPECT_EQ(r.StageShare, 29);
  r.Skip(500);
  r.StepProgress(0);  // 500 * 29 / 1000 = 14
  r.StepProgress(0);  // not above the last: nothing
  r.BeginStage(TStageMeasure::Steps, 10, 98);
  EXPECT_EQ(r.StageShare, 68);
  r.StepProgress(5);   // 29 + 5 * 68 / 10 = 63
  r.StepProgress(12);  // past the total: the whole share
  r.BeginStage(TStageMeasure::BytesRead, 0, 0);
  EXPECT_EQ(r.StageShare, 2);
  r.EndProgress();
  EXPECT_EQ(r.reported, (std::vector<int>{0, 14, 63, 97, 100}));
}

}  // namespace
}  // namespace tinct
