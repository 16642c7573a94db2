/*
 * Runs recolour -d and convert -d. It collects and checks the inputs together with their output
 * paths, then through RunInputBatch loads each input, creates its output folder and writes it with
 * RecolourFile. Load notes and recolour report lines become the input's warnings. Each worker owns
 * one TFileJob, picked by the worker number the batch passes, so buffers and shade maps carry over
 * from one input to the next without locking.
 */
#include "cli/file_batch.h"

#include <CLI/CLI.hpp>
#include <filesystem>

#include "cli/folder_walk.h"
#include "cli/open_file.h"
#include "cli/output_claims.h"
#include "image/bitmap.h"
#include "recolour/shade_map.h"

namespace tinct {

namespace {

namespace fs = std::filesystem;

// What one job keeps from one input to the next.
struct TFileJob {
  TLoadedFile loaded;
  std::vector<uint8_t> bytes;  // the file as read
  TBitmap result;
  TShadeMaps maps;      // sprites of one palette share them
  fs::path madeFolder;  // the output folder made last, not asked for again
};

}  // namespace

CLI::Option* AddFolderOutputOptions(CLI::App& command, std::string& dir, std::string& format) {
  auto* option =
      command.add_option("-d,--dir", dir,
                         "folder for one file per input, of the input's name and format; a "
                         "folder input's files keep their subfolders");
  command.add_option("--format", format, "with -d: write every file in this format")
      ->check(CLI::IsMember({"png", "bmp"}))
      ->needs(option);
  return option;
}

int RunFileBatch(const FileBatch& batch) {
  const auto outputOf = [&](const TBatchInput& input) {
    fs::path output = fs::path(batch.dir) / input.OutputName();
    // With --format png, an output out/a.bmp becomes out/a.png.
    if (!batch.format.empty()) output.replace_extension("." + batch.format);
    return output;
  };
  // The input's own format, whatever its name says, unless --format names one.
  const auto formatOf = [&](const TBatchInput& input) {
    if (!batch.format.empty()) return batch.format == "png" ? ImageFormat::Png : ImageFormat::Bmp;
    return input.kind;
  };
  const TBatchInputs inputs =
      CheckedInputs(batch.inputs, batch.batch, batch.dir,
                    [&](const TBatchInput& input, std::vector<std::string>& names) {
                      // Gives CheckedInputs each input's output path, the same path the job below
                      // will write.
                      names.push_back(outputOf(input).string());
                    });

  // The count matches the workers RunInputBatch starts, so every worker index is in range.
  std::vector<TFileJob> jobs(BatchWorkers(batch.batch, inputs.files.size()));
  return RunInputBatch(
      inputs, batch.batch, [&](const TBatchInput& input, unsigned worker, TJobReport& report) {
        TFileJob& job = jobs[worker];
        const fs::path output = outputOf(input);
        if (const std::string note =
                LoadAsOpenCommand(input.path, input.kind, job.loaded, job.bytes);
            !note.empty())
          report.Warning(note);
        // Folder walks list entries sorted by name, so consecutive inputs often share a folder and
        // the create is skipped; a failed create throws, and the batch fails that input with the
        // error.
        if (output.parent_path() != job.madeFolder) {
          fs::create_directories(output.parent_path());
          job.madeFolder = output.parent_path();
        }
        const RecolourReport recoloured =
            RecolourFile(job.loaded, batch.swaps, batch.swapNames, batch.ramps, output.string(),
                         formatOf(input), batch.png, job.result, false, &job.maps);
        if (const std::string line = ReportLine(input.path, recoloured, batch.ramps.layout);
            !line.empty())
          report.Warning(line);
      });
}

}  // namespace tinct
