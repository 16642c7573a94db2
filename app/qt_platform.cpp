#include "app/qt_platform.h"

#include <QApplication>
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

std::optional<std::string> TQtFileDialogs::Execute(const TDialogSpec& request) {
  QFileDialog dialog(parent_);
  dialog.setNameFilters(QtNameFilters(request.filter));
  dialog.setDefaultSuffix(QtDefaultSuffix(request.defaultExt));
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

}  // namespace tinct
