/*
 * Carries out the window's file commands: opening a BMP or PNG into the "Before" view, saving the
 * result buffer, and closing. A file can be opened from the dialogue, from start-up or by a drop,
 * and each way ends in LoadIntoBefore. OnFile turns any failure into a three-part message naming
 * the file. OpenFile also wraps the open in RunHandler, because its callers are not guarded. A
 * load first replaces the picture and the remembered name, palette and alpha source, and lists the
 * ramps. Only then does it warn about bad checksums or short pixel data.
 */
#include "app/file_commands.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "app/handler_guard.h"
#include "app/main_window.h"
#include "image/exceptions.h"
#include "png/chunk_checksums.h"
#include "png/image_file.h"
#include "recolour/ramp_table.h"

namespace tinct {

// Only the first URL counts, and a non-local one, such as an http link, is refused.
std::optional<std::string> DroppedFile(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return std::nullopt;
  // encodeName gives the name's bytes in the local file-name encoding.
  return QFile::encodeName(urls.first().toLocalFile()).toStdString();
}

std::string FileMessage(const char* what, const std::string& name, const std::string& why) {
  // ("X", "a.png", "bad") gives "X\na.png\n\nbad"; the blank line sets the reason apart from the
  // name.
  return std::string(what) + "\n" + name + "\n\n" + why;
}

namespace {

// Runs `action` on the file `name`; a failure is told as `what` could not be done to that file.
void OnFile(const char* what, const std::string& name, const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    throw Exception(FileMessage(what, name, e.what()));
  }
}

}  // namespace

// The constructor connects this through Guard, so the rethrown Exception shows as a message.
void TfrmMain::btnBeforeClick() {
  const auto name = platform_.dialogs.Execute(od);
  if (!name) return;
  OnFile(kCannotOpen, *name, [&] { LoadIntoBefore(*name); });
}

void TfrmMain::OpenFile(const std::string& name) {
  RunHandler(platform_.messages,
             [this, &name] { OnFile(kCannotOpen, name, [&] { LoadIntoBefore(name); }); });
}

void TfrmMain::LoadIntoBefore(const std::string& name) {
  // The test is on the name alone, before any byte is read.
  if (ImageFormatOf(name) == ImageFormat::None) throw Exception(kNamesRead);
  // Shared, because the file itself is kept as the alpha source when it has a mask.
  auto loaded = std::make_shared<TLoadedFile>();
  TLoadedFile& file = *loaded;
  LoadByName(name, file);
  // This throws before the view is touched, so "Before" keeps its old picture.
  if (file.png && file.image.Empty()) throw EInvalidGraphic(kNoImageData);
  imgBefore->Picture().Bitmap().Assign(&file.image);
  lastOpenedPng_ = file.png != nullptr;
  beforeName_ = name;
  beforeOwnPalette_ = HasOwnPalette(file);
  // After the move, `file` still refers to the same object, now owned by the member.
  beforeAlphaSource_ = file.AlphaMask() ? std::move(loaded) : nullptr;
  imgBefore->SetAlphaMask(AlphaMaskOf(beforeAlphaSource_));
  ListRampsOf(file);
  // The file is read again by name to check its checksums; the warning comes after the picture is
  // shown.
  if (file.png && !PngChecksumsHold(name))
    platform_.messages.ShowMessage(FileMessage(kDamagedFile, name, kBadChecksums));
  // A 100-row BMP whose data stop after 90 rows gives name, "100" and "10", in the order of the
  // message's %s.
  if (const int missing = file.image.Image().missingRows; missing > 0) {
    platform_.messages.ShowMessage(FormatMessage(
        kPixelDataShort, {name, std::to_string(file.image.Height()), std::to_string(missing)}));
  }
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* event) {
  // Refused drops leave the cursor showing that nothing would happen.
  if (event->mimeData() && DroppedFile(*event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dragMoveEvent(QDragMoveEvent* event) {
  // The same test as on entry, repeated for each move.
  if (event->mimeData() && DroppedFile(*event->mimeData())) event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* event) {
  const auto name = event->mimeData() ? DroppedFile(*event->mimeData()) : std::nullopt;
  if (!name) return;
  event->acceptProposedAction();
  // The file opens once the drop has returned, so that a message box about it does not hold
  // the program the file came from.
  QTimer::singleShot(0, this, [this, file = *name] { OpenFile(file); });
}

void TfrmMain::btnSaveClick() {
  TBitmap copy;
  copy.Assign(resultBuffer_.get());
  if (copy.Empty()) {
    platform_.messages.ShowMessage(kNothingToSave);
    return;
  }
  const auto name = platform_.dialogs.Execute(SaveDialogSpec());
  if (!name) return;
  const TLoadedFile* source = resultAlphaSource_.get();
  // A source whose size differs from the result, such as 320x200 against 640x400, is dropped, and
  // the result is saved without that file's alpha.
  if (source && (source->image.Width() != copy.Width() || source->image.Height() != copy.Height()))
    source = nullptr;
  OnFile(kCannotSave, *name,
         [&] { SaveByName(copy, source, *name, TPngSaveOptions{.stampTime = true}); });
}

TDialogSpec TfrmMain::SaveDialogSpec() const {
  TDialogSpec dialog = sd;
  // Only after a PNG was opened do filter 1 and the .png extension replace sd's own settings.
  if (lastOpenedPng_) {
    dialog.selectedFilter = 1;
    dialog.defaultExt = "*.png";
  }
  return dialog;
}

void TfrmMain::btnCloseClick() {
  // Goes through closeEvent, which puts the close off while a pass is running.
  close();
}

}  // namespace tinct
