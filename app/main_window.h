#pragma once

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/colour_lists.h"
#include "app/platform.h"
#include "image/bitmap.h"
#include "image/color.h"
#include "recolour/recolour_host.h"
#include "ui_main_window.h"

namespace tinct {

struct TLoadedFile;

class TRecolourPass;
struct RampOptions;

// The program's one window. Its controls come from the stored layout and carry the names used
// throughout (`btnChange`, `cmbBefore`, `imgBefore`, `Panel_Wait`, ...); they are the window's
// own, and code outside it finds them by those names. Every handler runs through RunHandler, so
// an exception shows as a message and the window carries on. The window is the host of its
// recolouring pass.
//
// The code is split by role: main_window.cpp (layout and start-up), file_commands.cpp (open, save,
// close), pass_host.cpp (the recolouring pass) and result_view.cpp (zoom and copy-back).
class TfrmMain : public QWidget, public TRecolourHost, private Ui::TfrmMainLayout {
  Q_OBJECT

 public:
  explicit TfrmMain(TPlatform platform, QWidget* parent = nullptr);
  ~TfrmMain() override;

  // The file types are named as the desktop's own Japanese names them; the dialogues list only
  // the spellings the window reads (the patterns are matched case-sensitively).
  const TDialogSpec od{TDialogKind::Open,
                       "対応しているファイル (*.bmp;*.png)|*.bmp;*.png;*.BMP;*.PNG|"
                       "Windows BMP 画像 (*.bmp)|*.bmp;*.BMP|"
                       "PNG 画像 (*.png)|*.png;*.PNG",
                       "*.bmp;*.png;*.BMP;*.PNG"};
  const TDialogSpec sd{TDialogKind::Save,
                       "Windows BMP 画像 (*.bmp)|*.bmp;*.BMP|"
                       "PNG 画像 (*.png)|*.png;*.PNG",
                       "*.bmp"};
  // The save dialogue as the save command shows it: on the filter, and with the extension, of the
  // format last opened into the "Before" view.
  TDialogSpec SaveDialogSpec() const;

  // Null before FormCreate and after FormClose.
  TBitmap* ResultBuffer() { return resultBuffer_.get(); }
  int ZoomFactor() const { return zoomFactor_; }
  const std::array<TPaletteEntry, 256>& PaletteTable() const { return paletteTable_; }
  const TPlatform& Platform() const { return platform_; }

  // Places the window's frame in the middle of the desktop. Under a window manager the frame's
  // size is known only once the window is shown; the window centres itself again then.
  void CentreOnDesktop();

  // Opens `name` into the "Before" view as the open command does with a chosen name; a failure
  // is shown as a message. Start-up and dropped files come in here.
  void OpenFile(const std::string& name);

  // Refills both colour lists with `items`, in their order, and selects the first in each.
  void SetColourItems(const std::vector<TColourItem>& items);

  // From now on the lists show the layout's ramps and the pass swaps through them; a true-colour
  // image takes its ramps' colours from the palette file, when there is one. Called before the
  // first pass, at start-up; they hold for every image opened.
  void UseRamps(RampOptions ramps);

  void FormCreate();
  void FormClose();
  void btnBeforeClick();
  void btnSaveClick();
  void btnCloseClick();
  void btnChangeClick();
  void lblStopClick();
  void rgClick();
  void btnAtoBClick();
  // The "After" list's choice: its last item opens the colour dialogue (other_colour.cpp).
  void cmbAfterActivated();
  // Keeps the last choice of a ramp, which a cancelled first colour dialogue goes back to.
  void cmbAfterChanged(int index);

  // Copies the Bitmap's palette into the window's palette table, as every pass does first.
  void SnapshotPaletteTable(const TBitmap& bitmap);

  // Replaces the "After" view's picture by a copy of `bitmap` enlarged `factor` times.
  void ShowZoomed(TBitmap& bitmap, double factor);

  // The pass's view of the window (pass_host.cpp): the two colour lists, the stop label, the
  // wait panel with its progress bar and label, the "After" view and the result buffer.
  int SourceColour() override;
  int TargetColour() override;
  std::optional<TColor> OtherColour() override;
  bool DispatchDue() override;
  void ProcessMessages() override;
  std::string StopCaption() override;
  void SetStopCaption(const std::string& caption) override;
  void SetWaitPanelVisible(bool visible) override;
  void SetProgressLabelVisible(bool visible) override;
  void SetProgressText(const std::string& text) override;
  void SetProgressMaximum(int32_t maximum) override;
  int32_t ProgressMaximum() override;
  void SetProgressPosition(int32_t position) override;
  int32_t ProgressPosition() override;
  void PassCompleted(const TBitmap& result) override;
  void ShowMessage(const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  using Handler = void (TfrmMain::*)();
  template <typename Sender, typename Signal>
  void Connect(Sender* sender, Signal signal, Handler handler);
  void Guard(Handler handler);
  void FitLabelsToCaptions();
  void FitWaitPanel();
  void LoadWaitIllustration();
  void AddShortcuts();
  void CentreOnceFramed();
  // The result buffer at the zoom factor, or at its own size when the factor's copy cannot be
  // made (result_view.cpp); the zoom buttons follow.
  void ShowResultZoomed();
  // Checks the zoom button of `factor` without running rgClick.
  void SelectZoomButton(int factor);
  // The alpha mask of `source` for a view to draw through, null for none (result_view.cpp).
  static std::shared_ptr<const TBitmap> AlphaMaskOf(
      const std::shared_ptr<const TLoadedFile>& source);
  // The open command once it has a name (file_commands.cpp); failures pass on to the caller.
  void LoadIntoBefore(const std::string& name);
  // The swatches of a layout without a palette file follow the image opened into "Before".
  void ShowRampColoursOf(const TBitmap& image);
  // The ramps the lists show for the file just opened: the ones given at start-up, else the
  // built-in ones for a palette image and the ones found in any other (ramp_colours.cpp).
  void ListRampsOf(const TLoadedFile& file);
  // The lists and the pass on `ramps`, or on the built-in layout.
  void AdoptRamps(RampOptions ramps);
  void AdoptBuiltInRamps();
  // A pass that is running when the ramps change goes on with the old ones: it and its ramps are
  // kept until it ends.
  void RetireRunningPass();
  bool PassRunning() const;
  // Fills the palette table for the pass when UseRamps was given a layout or palette file.
  void TakeRampColours();

  TPlatform platform_;
  std::unique_ptr<TBitmap> resultBuffer_;
  int zoomFactor_ = 1;
  bool lastOpenedPng_ = false;
  // The file last opened into "Before", and whether its palette was its own: an image copied
  // back from "After" came from it.
  std::string beforeName_;
  bool beforeOwnPalette_ = false;
  // The PNG file with an alpha channel that the "Before" image came from, and the one the result
  // came from: saved as PNG, the result keeps that file's alpha and what else it held, as
  // tinct-cli writes it. Null for any other file: its result is written as it stands.
  std::shared_ptr<const TLoadedFile> beforeAlphaSource_, resultAlphaSource_;
  // Set while the window waits to learn its frame's size from the window manager.
  bool centreFramePending_ = false;
  std::array<TPaletteEntry, 256> paletteTable_{};
  // A pass dispatches events, so the window can be asked to close while it runs; the close is
  // put off until the pass has stopped.
  bool closeAfterPass_ = false;
  // The ramps given at start-up (UseRamps), which every image takes.
  std::unique_ptr<const RampOptions> givenRamps_;
  // The colour last chosen in the colour dialogue, and the "After" item chosen before it.
  std::optional<TColor> otherColour_;
  int afterChoice_ = 0;
  // What the lists and the pass use now: the given ramps, or an image's found ones; null for the
  // built-in layout. The pass reads its layout, so it is destroyed first.
  std::unique_ptr<const RampOptions> rampOptions_;
  std::unique_ptr<TRecolourPass> pass_;
  std::unique_ptr<const RampOptions> retiredRamps_;
  std::unique_ptr<TRecolourPass> retiredPass_;
};

}  // namespace tinct
