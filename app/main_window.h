#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "app/platform.h"
#include "image/bitmap.h"
#include "image/color.h"
#include "ui_main_window.h"

namespace tinct {

class TRecolourPass;
class TWindowPassHost;

// The program's one window. Its controls come from the stored layout and carry the names used
// throughout (`btnChange`, `cmbBefore`, `imgBefore`, `Panel_Wait`, ...). Every handler runs
// through RunHandler, so an exception shows as a message and the window carries on.
//
// The code is split by role: main_window.cpp (layout and start-up), file_commands.cpp (open, save,
// close), pass_host.cpp (the recolouring pass) and result_view.cpp (zoom and copy-back).
class TfrmMain : public QWidget, public Ui::TfrmMainLayout {
  Q_OBJECT

 public:
  explicit TfrmMain(TPlatform platform, QWidget* parent = nullptr);
  ~TfrmMain() override;

  const TDialogSpec od{TDialogKind::Open,
                       "対応しているﾌｧｲﾙ (*.bmp;*.png)|*.bmp;*.png;*.BMP;*.PNG|"
                       "Windowsﾋﾞｯﾄﾏｯﾌﾟ (*.bmp)|*.bmp;*.BMP|"
                       "PortableNetworkGraphic (*.png)|*.png;*.PNG",
                       "*.bmp;*.png;*.BMP;*.PNG"};
  const TDialogSpec sd{TDialogKind::Save, "Windowsﾋﾞｯﾄﾏｯﾌﾟ(*.bmp)|*.bmp;*.BMP", "*.bmp"};

  // Null before FormCreate and after FormClose.
  TBitmap* ResultBuffer() { return resultBuffer_.get(); }
  int ZoomFactor() const { return zoomFactor_; }
  const std::array<TPaletteEntry, 256>& PaletteTable() const { return paletteTable_; }
  const TPlatform& Platform() const { return platform_; }

  void CentreOnDesktop();

  void FormCreate();
  void FormClose();
  void btnBeforeClick();
  void btnSaveClick();
  void btnCloseClick();
  void btnChangeClick();
  void lblStopClick();
  void rgClick();
  void btnAtoBClick();

  // Copies the Bitmap's palette into the window's palette table, as every pass does first.
  void SnapshotPalette(const TBitmap& bitmap);

  // Replaces the "After" view's picture by a copy of `bitmap` enlarged `factor` times.
  void ShowZoomed(TBitmap& bitmap, double factor);

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TWindowPassHost;
  using Handler = void (TfrmMain::*)();
  template <typename Sender, typename Signal>
  void Connect(Sender* sender, Signal signal, Handler handler);
  void Guard(Handler handler);
  void FitLabelsToCaptions();
  void FitWaitPanel();
  void LoadWaitIllustration();

  TPlatform platform_;
  std::unique_ptr<TBitmap> resultBuffer_;
  int zoomFactor_ = 1;
  std::array<TPaletteEntry, 256> paletteTable_{};
  // A pass dispatches events, so the window can be asked to close while it runs; the close is
  // put off until the pass has stopped.
  bool passRunning_ = false;
  bool closeAfterPass_ = false;
  std::unique_ptr<TWindowPassHost> passHost_;
  std::unique_ptr<TRecolourPass> pass_;
};

}  // namespace tinct
