#include "app/qt_platform.h"

#include <QApplication>
#include <QColorDialog>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace tinct {

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split(u'|');
  QStringList filters;
  // A description without patterns would offer a choice that matches nothing; it is dropped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + QChar(u')');
  }
  return filters;
}

QString QtDefaultSuffix(const std::string& defaultExt) {
  QString first = QString::fromStdString(defaultExt).section(u';', 0, 0).trimmed();
  if (first.startsWith(u"*")) first.remove(0, 1);
  if (first.startsWith(u".")) first.remove(0, 1);
  if (first.contains(u'*') || first.contains(u'?')) return {};
  return first;
}

bool InstallQtTranslations(QTranslator& translator, const QLocale& locale) {
  // A right-to-left language's texts would turn the window's fixed layout around with them.
  QGuiApplication::setLayoutDirection(Qt::LeftToRight);
  return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
         QCoreApplication::installTranslator(&translator);
}

void ConfigureQtFileDialog(QFileDialog& dialog, const TDialogSpec& request) {
  const QStringList filters = QtNameFilters(request.filter);
  // Qt would show each filter's patterns after a description that already names them.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  // The window reads a name by its exact spelling; a dialogue that matched ".Png" would list a
  // file that opening then refuses. A desktop's own dialogue would match in its own way.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFilter(dialog.filter() | QDir::CaseSensitive);
  dialog.setNameFilters(filters);
  if (request.selectedFilter > 0 && request.selectedFilter < filters.size())
    dialog.selectNameFilter(filters[request.selectedFilter]);
  dialog.setDefaultSuffix(QtDefaultSuffix(request.defaultExt));
  if (request.kind == TDialogKind::Save) {
    // Each filter's description and patterns, in the order Qt lists them, for the suffix of the
    // one chosen. Qt's own dialogue names the chosen filter by what its list shows, which is
    // the description alone while the details are hidden.
    QStringList descriptions, patterns;
    const QStringList parts = QString::fromStdString(request.filter).split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
      descriptions << parts[i].trimmed();
      patterns << parts[i + 1];
    }
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, descriptions, patterns](const QString& filter) {
                       qsizetype at = filters.indexOf(filter);
                       if (at < 0) at = descriptions.indexOf(filter.trimmed());
                       if (at >= 0)
                         dialog.setDefaultSuffix(QtDefaultSuffix(patterns[at].toStdString()));
                     });
  }
}

std::optional<std::string> TQtFileDialogs::Execute(const TDialogSpec& request) {
  QFileDialog dialog(parent_);
  ConfigureQtFileDialog(dialog, request);
  if (request.kind == TDialogKind::Open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a file that does not exist is handed on; opening it reports the error.
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

namespace {

// Qt places a message box over its window by guessing the frame the window manager will give
// it, before it has its final size, and the box sat well above the window's centre. Once its
// size is known, the box's frame (with the window's margins, the window manager's same
// decoration) is centred on the window's frame.
// A box shown at start-up comes before the window manager has framed and centred the window, so
// the box follows the window while it is open.
class TCentredMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (QWidget* over = Over()) {
      over->installEventFilter(this);
      Centre(*over);
    }
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    QWidget* over = Over();
    if (watched == over && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
      Centre(*over);
    return QMessageBox::eventFilter(watched, event);
  }

 private:
  QWidget* Over() const {
    QWidget* over = parentWidget() ? parentWidget()->window() : nullptr;
    return over && over->isVisible() ? over : nullptr;
  }

  // Places the box's client area where its frame, with the window's margins, is centred on the
  // window's frame: the client area's place means the same before and after framing.
  void Centre(const QWidget& over) {
    const QRect overFrame = over.frameGeometry();
    const QPoint margin = over.geometry().topLeft() - overFrame.topLeft();
    QRect frame(QPoint(0, 0), size() + overFrame.size() - over.size());
    frame.moveCenter(overFrame.center());
    const QRect client(frame.topLeft() + margin, size());
    if (client != geometry()) setGeometry(client);
  }
};

}  // namespace

void TQtMessageBoxes::ShowMessage(const std::string& text) {
  TCentredMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
                         QString::fromStdString(text), QMessageBox::Ok, parent_);
  box.exec();
}

void TQtEventDispatch::ProcessMessages() {
  QCoreApplication::processEvents();
  sinceDispatch_.restart();
}

std::optional<TColor> TQtFileDialogs::ChooseColour(TColor initial) {
  const QColor chosen =
      QColorDialog::getColor(QColor(RedOf(initial), GreenOf(initial), BlueOf(initial)), parent_);
  if (!chosen.isValid()) return std::nullopt;
  return MakeColor(uint8_t(chosen.red()), uint8_t(chosen.green()), uint8_t(chosen.blue()));
}

}  // namespace tinct
