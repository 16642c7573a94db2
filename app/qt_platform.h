#pragma once

#include <QElapsedTimer>
#include <QStringList>

#include "app/platform.h"

class QFileDialog;
class QLocale;
class QTranslator;
class QWidget;

namespace tinct {

// The "description|patterns|..." filter as Qt's name filters: one "description (patterns)"
// entry per pair, patterns separated by spaces.
QStringList QtNameFilters(const std::string& filter);

// The suffix a dialogue appends to a typed name without one: the first pattern's extension.
QString QtDefaultSuffix(const std::string& defaultExt);

// Sets up `dialog` as `request` asks: its filters, the one it opens on, the default suffix, and
// for a save dialogue a suffix that follows the filter the user selects.
void ConfigureQtFileDialog(QFileDialog& dialog, const TDialogSpec& request);

// Installs Qt's own texts (the dialogues' labels, the message boxes' buttons) for the locale's
// languages from Qt's translations folder; `translator` must outlive its use. False when Qt has
// none of them: English stays. The layout stays left to right for every language.
bool InstallQtTranslations(QTranslator& translator, const QLocale& locale);

class TQtFileDialogs : public TFileDialogs {
 public:
  explicit TQtFileDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  std::optional<std::string> Execute(const TDialogSpec& request) override;
  std::optional<TColor> ChooseColour(TColor initial) override;

 private:
  QWidget* parent_;
};

class TQtMessageBoxes : public TMessageBoxes {
 public:
  explicit TQtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& text) override;

 private:
  QWidget* parent_;
};

// Dispatches for real once a frame's time has passed since the last dispatch, so that repaints
// and clicks are served at display rate while long work runs.
class TQtEventDispatch : public TEventDispatch {
 public:
  static constexpr qint64 kFrameMilliseconds = 10;

  TQtEventDispatch() { sinceDispatch_.start(); }
  void ProcessMessages() override;
  bool DispatchDue() override { return sinceDispatch_.elapsed() >= kFrameMilliseconds; }

 private:
  QElapsedTimer sinceDispatch_;
};

}  // namespace tinct
