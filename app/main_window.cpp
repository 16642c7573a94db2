#include "app/main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <utility>

#include "app/frame_on_top.h"
#include "app/handler_guard.h"
#include "app/jpeg_decode.h"
#include "image/exceptions.h"
#include "recolour/ramp.h"
#include "recolour/ramp_table.h"
#include "recolour/recolour_pass.h"

// Resources of a static library are not registered unless something names them.
static void InitTinctResources() {
  Q_INIT_RESOURCE(tinct);
}

namespace tinct {

namespace {

constexpr int kProgressLabelHeight = 21;
constexpr int kStopLabelHeight = 16;
constexpr int kProgressBarHeight = 25;

// The layout names the faces the window was designed with; where they are missing the IPA faces
// of the same kind stand in.
void InstallFontFallbacks() {
  QFont::insertSubstitutions("ＭＳ Ｐゴシック", {"IPAPGothic", "IPA Pゴシック"});
  QFont::insertSubstitutions("ＭＳ Ｐ明朝", {"IPAPMincho", "IPA P明朝"});
}

}  // namespace

TfrmMain::TfrmMain(TPlatform platform, QWidget* parent)
    : QWidget(parent),
      platform_(platform),
      pass_(std::make_unique<TRecolourPass>(*this, paletteTable_)) {
  InitTinctResources();
  InstallFontFallbacks();
  setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(672, 331);
  QIcon icon;
  icon.addFile(":/tinct/tinct_32.png", QSize(32, 32));
  icon.addFile(":/tinct/tinct_16.png", QSize(16, 16));
  setWindowIcon(icon);

  SetColourItems(BuiltInColourItems());
  rgItems->setId(rgItem0, 0);
  rgItems->setId(rgItem1, 1);
  rgItems->setId(rgItem2, 2);
  FitLabelsToCaptions();
  KeepFrameOnTop(*ScrollBoxBefore);
  KeepFrameOnTop(*ScrollBox1);
  imgWait->SetAutoSize(false);
  imgWait->SetCenter(true);
  // The progress label's strip leaves less height than the illustration has.
  imgWait->SetShrinkToFit(true);
  imgWait->SetBackground(clWhite);
  LoadWaitIllustration();
  Panel_Wait->installEventFilter(this);
  lbl->installEventFilter(this);
  // A file dropped anywhere on the window, the views included, opens into "Before".
  setAcceptDrops(true);
  AddShortcuts();

  Connect(btnBefore, &QPushButton::clicked, &TfrmMain::btnBeforeClick);
  Connect(btnSave, &QPushButton::clicked, &TfrmMain::btnSaveClick);
  Connect(btnClose, &QPushButton::clicked, &TfrmMain::btnCloseClick);
  Connect(btnChange, &QPushButton::clicked, &TfrmMain::btnChangeClick);
  Connect(btnAtoB, &QPushButton::clicked, &TfrmMain::btnAtoBClick);
  Connect(lblStop, &TClickLabel::clicked, &TfrmMain::lblStopClick);
  Connect(cmbAfter, &QComboBox::activated, &TfrmMain::cmbAfterActivated);
  connect(cmbAfter, &QComboBox::currentIndexChanged, this, &TfrmMain::cmbAfterChanged);
  // Only the newly selected item reports, so one change of choice is one rgClick.
  connect(rgItems, &QButtonGroup::idToggled, this, [this](int, bool checked) {
    if (checked) Guard(&TfrmMain::rgClick);
  });

  Guard(&TfrmMain::FormCreate);
}

TfrmMain::~TfrmMain() = default;

template <typename Sender, typename Signal>
void TfrmMain::Connect(Sender* sender, Signal signal, Handler handler) {
  connect(sender, signal, this, [this, handler] { Guard(handler); });
}

void TfrmMain::Guard(Handler handler) {
  RunHandler(platform_.messages, [this, handler] { (this->*handler)(); });
}

void TfrmMain::FitLabelsToCaptions() {
  // Our faces are a little wider than the ones the sizes were measured with. A title narrowed to
  // its box keeps clear of the button beside it ("After" would run under 保存する); a caption is
  // never clipped.
  for (QLabel* label : {Label2, After, Label1, Label3}) {
    label->ensurePolished();
    QFont narrowed = label->font();
    for (int stretch = 100; label->sizeHint().width() > label->width() && stretch > 50;) {
      stretch = std::min(stretch - 1, 100 * label->width() / label->sizeHint().width());
      narrowed.setStretch(stretch);
      label->setFont(narrowed);
    }
    const QSize hint = label->sizeHint();
    label->resize(std::max(label->width(), hint.width()), std::max(label->height(), hint.height()));
  }
}

void TfrmMain::LoadWaitIllustration() {
  QFile file(":/tinct/wait.jpg");
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(FormatMessage(msg::kFileOpen, {"wait.jpg"}));
  const QByteArray bytes = file.readAll();
  TBitmap illustration;
  DecodeJpegInto(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                 illustration);
  imgWait->Picture().Assign(&illustration);
}

void TfrmMain::FitWaitPanel() {
  const int width = Panel_Wait->width();
  const int height = Panel_Wait->height();
  // The progress label takes its strip only while it is shown.
  const int top = lbl->isHidden() ? 0 : kProgressLabelHeight;
  const int barTop = height - kProgressBarHeight;
  const int stopTop = barTop - kStopLabelHeight;
  lbl->setGeometry(0, 0, width, kProgressLabelHeight);
  pBar->setGeometry(0, barTop, width, kProgressBarHeight);
  lblStop->setGeometry(0, stopTop, width, kStopLabelHeight);
  imgWait->setGeometry(0, top, width, std::max(0, stopTop - top));
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((watched == Panel_Wait && type == QEvent::Resize) ||
      (watched == lbl && (type == QEvent::ShowToParent || type == QEvent::HideToParent)))
    FitWaitPanel();
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::AddShortcuts() {
  // Each key presses its button, so that it does whatever the click does.
  const std::pair<QKeyCombination, QPushButton*> keys[] = {{Qt::CTRL | Qt::Key_O, btnBefore},
                                                           {Qt::CTRL | Qt::Key_S, btnSave},
                                                           {Qt::CTRL | Qt::Key_Q, btnClose}};
  for (const auto& [key, button] : keys) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, button, &QPushButton::click);
  }
}

void TfrmMain::CentreOnDesktop() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
  // Before the window manager has framed the window its frame is the client area alone.
  centreFramePending_ = frame.size() == size();
}

void TfrmMain::CentreOnceFramed() {
  // Once the window has a frame around it (at showing, or when the window manager has framed
  // it), that frame is centred, once.
  if (centreFramePending_ && isVisible() && frameGeometry().size() != size()) CentreOnDesktop();
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreOnceFramed();
}

void TfrmMain::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  CentreOnceFramed();
}

void TfrmMain::FormCreate() {
  cmbBefore->setCurrentIndex(0);
  cmbAfter->setCurrentIndex(0);
  zoomFactor_ = 1;
  resultBuffer_ = std::make_unique<TBitmap>();
  Panel_Wait->setGeometry(rect());
  FitWaitPanel();
}

void TfrmMain::SetColourItems(const std::vector<TColourItem>& items) {
  FillColourList(*cmbBefore, items);
  FillColourList(*cmbAfter, items);
  AddOtherColourItem(*cmbAfter, otherColour_);
  cmbBefore->setCurrentIndex(0);
  cmbAfter->setCurrentIndex(0);
  afterChoice_ = 0;
}

void TfrmMain::FormClose() {
  resultBuffer_.reset();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  if (PassRunning()) {
    // The pass is stopped at its next comparison and the window closes once it has ended, so
    // the result buffer is never released while the pass can still write it.
    closeAfterPass_ = true;
    lblStop->setText(QString::fromUtf8(kStopMarker));
    event->ignore();
    return;
  }
  Guard(&TfrmMain::FormClose);
  event->accept();
}

}  // namespace tinct
