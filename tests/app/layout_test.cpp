/*
 * Checks the main window against its design. ReadStoredLayout parses the stored .ui file into a
 * list of child controls with parent, geometry and caption, and the first test compares that list
 * row by row with kLayout. The remaining tests build a TScriptedWindow and check it against the
 * design: each stored control's layout parent and geometry, the stacking order of frmMain's
 * children, the tab chain, and the font faces, pixel sizes and colour of chosen controls. Each
 * test reads the file or builds its window afresh, so the tests share no state.
 */
#include <QAbstractScrollArea>
#include <QFile>
#include <QFontInfo>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "scripted_platform.h"

namespace tinct {
namespace {

// One widget as read from the file; geometry and text stay empty when the file gives no such
// property.
struct StoredControl {
  QString parent;
  QRect geometry;
  QString text;
};

// Every control of resources/main_window.ui with its parent, geometry and caption, in the
// order the file lists them (which is also the stacking order among siblings).
std::vector<std::pair<QString, StoredControl>> ReadStoredLayout() {
  QFile file(TINCT_MAIN_WINDOW_UI);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << TINCT_MAIN_WINDOW_UI;
  QXmlStreamReader xml(&file);
  std::vector<std::pair<QString, StoredControl>> controls;
  // Stack of open widget names. The top-level widget is pushed while this is empty, so it is never
  // recorded itself and only its descendants become controls.
  std::vector<QString> parents;
  // Stack of open property names, so a value element knows which property it sits under.
  std::vector<QString> properties;
  // These persist across elements and the rectangle is only built when height is read, so it
  // relies on height being the last of the four in the file.
  int x = 0, y = 0, w = 0, h = 0;
  while (!xml.atEnd()) {
    xml.readNext();
    const auto name = xml.name();
    if (xml.isStartElement()) {
      if (name == u"widget") {
        const QString widget = xml.attributes().value("name").toString();
        if (!parents.empty()) controls.push_back({widget, {parents.back(), {}, {}}});
        parents.push_back(widget);
      } else if (name == u"property") {
        properties.push_back(xml.attributes().value("name").toString());
      } else if (!properties.empty() && parents.size() > 1 && !controls.empty()) {
        StoredControl& control = controls.back().second;
        // Once a child widget has closed, a later property of its parent would otherwise be
        // written into that child; for example, rg's properties after rgItem2 must not land on
        // rgItem2.
        if (controls.back().first != parents.back()) continue;
        const bool inGeometry = properties.back() == u"geometry";
        // readElementText consumes up to the element's end tag, so these ends never reach the
        // end-element branch below; that branch only needs widget and property ends.
        if (inGeometry && name == u"x") x = xml.readElementText().toInt();
        if (inGeometry && name == u"y") y = xml.readElementText().toInt();
        if (inGeometry && name == u"width") w = xml.readElementText().toInt();
        if (inGeometry && name == u"height") {
          h = xml.readElementText().toInt();
          control.geometry = QRect(x, y, w, h);
        }
        // Group boxes carry their caption as title, which is how rg gets 倍率.
        if (name == u"string" && (properties.back() == u"text" || properties.back() == u"title"))
          control.text = xml.readElementText();
      }
    } else if (xml.isEndElement()) {
      if (name == u"widget") parents.pop_back();
      if (name == u"property") properties.pop_back();
    }
  }
  // This is EXPECT rather than ASSERT so a partial list is still returned, and the size check in
  // the first test then reports the gap.
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return controls;
}

// One expected control. The caption is a UTF-8 literal and is compared through QString::fromUtf8.
struct LayoutRow {
  const char* name;
  const char* parent;
  QRect geometry;
  const char* text;
};

// The window's layout as designed; the stored layout must hold exactly this.
const LayoutRow kLayout[] = {
    {"Label2", "frmMain", {488, 0, 72, 33}, "After"},
    {"After", "frmMain", {484, -4, 72, 33}, "After"},
    {"Label1", "frmMain", {104, 0, 92, 33}, "Before"},
    {"Label3", "frmMain", {100, -4, 92, 33}, "Before"},
    {"btnBefore", "frmMain", {208, 8, 105, 22}, "開く"},
    {"ScrollBoxBefore", "frmMain", {24, 32, 292, 260}, ""},
    {"imgBefore", "ScrollBoxBefore", {0, 0, 288, 256}, ""},
    {"ScrollBox1", "frmMain", {376, 32, 292, 260}, ""},
    {"imgAfter", "ScrollBox1", {0, 0, 288, 256}, ""},
    {"cmbBefore", "frmMain", {144, 304, 145, 22}, ""},
    {"cmbAfter", "frmMain", {400, 304, 145, 22}, ""},
    {"btnChange", "frmMain", {296, 304, 97, 22}, "⇒変換⇒"},
    {"btnSave", "frmMain", {560, 8, 105, 22}, "保存する"},
    {"btnClose", "frmMain", {560, 304, 105, 22}, "終了"},
    {"rg", "frmMain", {320, 72, 49, 113}, "倍率"},
    {"rgItem0", "rg", {6, 20, 41, 24}, "１倍"},
    {"rgItem1", "rg", {6, 50, 41, 24}, "２倍"},
    {"rgItem2", "rg", {6, 80, 41, 24}, "４倍"},
    {"btnAtoB", "frmMain", {320, 200, 49, 17}, "←"},
    {"Panel_Wait", "frmMain", {160, 120, 121, 161}, ""},
    {"imgWait", "Panel_Wait", {24, 29, 400, 300}, ""},
    {"lbl", "Panel_Wait", {0, 0, 121, 21}, "aa"},
    {"lblStop", "Panel_Wait", {0, 120, 121, 16}, "処理を中断するにはここをクリックしてください。"},
    {"pBar", "Panel_Wait", {0, 136, 121, 25}, ""},
};

TEST(StoredLayoutTest, HoldsEveryControlOfTheDesignInOrder) {
  const auto stored = ReadStoredLayout();
  // ASSERT keeps the indexed loop below within both arrays.
  ASSERT_EQ(stored.size(), std::size(kLayout));
  for (size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(kLayout[i].name);
    EXPECT_EQ(stored[i].first, QString(kLayout[i].name));
    EXPECT_EQ(stored[i].second.parent, QString(kLayout[i].parent));
    EXPECT_EQ(stored[i].second.geometry, kLayout[i].geometry);
    EXPECT_EQ(stored[i].second.text, QString::fromUtf8(kLayout[i].text));
  }
}

// The nearest ancestor that is a control of the layout (a scroll area's viewport is not).
QString LayoutParent(const QWidget& widget) {
  // Ancestors named with the qt_ prefix are skipped, such as QScrollArea's qt_scrollarea_viewport,
  // so imgBefore reports ScrollBoxBefore. The result is empty when no such ancestor exists.
  for (QWidget* p = widget.parentWidget(); p; p = p->parentWidget())
    if (!p->objectName().startsWith("qt_")) return p->objectName();
  return {};
}

TEST(StoredLayoutTest, TheWindowIsBuiltFromIt) {
  TScriptedWindow window;
  TfrmMain& form = *window.form;
  const std::set<QString> titles = {"Label1", "Label2", "Label3", "After"};
  for (const auto& [name, control] : ReadStoredLayout()) {
    SCOPED_TRACE(name.toStdString());
    const QWidget* widget = form.findChild<QWidget*>(name);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(LayoutParent(*widget), control.parent);
    // The parent is still checked for these; only their geometry is exempt.
    if (control.parent == u"Panel_Wait" || name == u"Panel_Wait") continue;  // fitted at start
    if (titles.contains(name)) {
      // A title in our wider faces is narrowed to its box ("After" grown to its caption ran
      // under 保存する) and may grow downwards; it is never clipped.
      EXPECT_EQ(widget->pos(), control.geometry.topLeft());
      EXPECT_EQ(widget->width(), control.geometry.width());
      // Height may only grow, and the size-hint checks below make sure the caption fits inside the
      // final box.
      EXPECT_GE(widget->height(), control.geometry.height());
      EXPECT_LE(widget->sizeHint().width(), widget->width());
      EXPECT_LE(widget->sizeHint().height(), widget->height());
      continue;
    }
    EXPECT_EQ(widget->geometry(), control.geometry);
  }
}

TEST(StoredLayoutTest, LaterControlsLieAboveEarlierOnesAndThePanelAboveAll) {
  TScriptedWindow window;
  QStringList order;
  // A widget's child list is its stacking order from bottom to top. Non-widget children are
  // filtered out, so the expected order is frmMain's rows of kLayout, which puts Panel_Wait last
  // and on top.
  for (const QObject* child : window.form->children())
    if (child->isWidgetType()) order << child->objectName();
  QStringList expected;
  for (const LayoutRow& row : kLayout)
    if (QString(row.parent) == u"frmMain") expected << row.name;
  EXPECT_EQ(order, expected);
}

TEST(StoredLayoutTest, TabOrderFollowsTheDesign) {
  TScriptedWindow window;
  TWindowControls& ui = window.ui;
  const std::vector<QWidget*> expected = {
      ui.btnBefore, ui.ScrollBoxBefore, ui.ScrollBox1, ui.cmbBefore, ui.cmbAfter,
      ui.btnChange, ui.btnSave,         ui.btnClose,   ui.rgItem0,   ui.btnAtoB};
  std::vector<QWidget*> seen;
  // Walks the focus chain from btnBefore and records only the listed widgets. The walk stops when
  // the chain wraps back to btnBefore or once all ten have been seen, so any unlisted widgets in
  // between are ignored.
  QWidget* w = ui.btnBefore;
  do {
    if (std::find(expected.begin(), expected.end(), w) != expected.end()) seen.push_back(w);
    w = w->nextInFocusChain();
  } while (w != ui.btnBefore && seen.size() < expected.size());
  EXPECT_EQ(seen, expected);
}

struct FontRow {
  const char* name;
  int pixelSize;
  bool bold;
  const char* faceKind;  // what the resolved family must contain
};

TEST(StoredLayoutTest, FontsResolveToTheirFacesAtPixelSizes) {
  TScriptedWindow window;
  const FontRow rows[] = {
      {"btnBefore", 12, false, "Gothic"}, {"cmbBefore", 12, false, "Gothic"},
      {"rg", 12, false, "Gothic"},        {"Label1", 32, true, "Mincho"},
      {"After", 32, true, "Mincho"},      {"btnAtoB", 16, true, "Gothic"},
      {"lbl", 21, false, "Gothic"},       {"lblStop", 16, false, "Gothic"},
  };
  for (const FontRow& row : rows) {
    SCOPED_TRACE(row.name);
    QWidget* widget = window.form->findChild<QWidget*>(row.name);
    ASSERT_NE(widget, nullptr);
    // Polishing applies any style before the font is read.
    widget->ensurePolished();
    EXPECT_EQ(widget->font().pixelSize(), row.pixelSize);
    EXPECT_EQ(widget->font().bold(), row.bold);
    // QFontInfo reports the family actually matched, not the one requested, so this checks the
    // face that really resolves.
    EXPECT_TRUE(QFontInfo(widget->font()).family().contains(row.faceKind))
        << QFontInfo(widget->font()).family().toStdString();
  }
  // Label1 and Label3 share the caption "Before" at positions 4 pixels apart; only Label1 must be
  // grey, and Label3 must differ from it.
  const QColor grey = window.ui.Label1->palette().color(QPalette::WindowText);
  EXPECT_EQ(grey, QColor(128, 128, 128));
  EXPECT_NE(window.ui.Label3->palette().color(QPalette::WindowText), grey);
}

}  // namespace
}  // namespace tinct
