#include "app/qt_platform.h"

#include <QApplication>
#include <QColorDialog>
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

void TQtMessageBoxes::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(),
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
