// The pick list as a real window on an X server, driven by real input (XTEST through xdotool):
// near the bottom of the screen it opens above the editor, and the keyboard focus stays in the
// editor while the list is open, also when the list is clicked. And the keys that lead out of a
// grid on a page of a tab widget.
#include "GridTestUtil.h"

#include "gui/grid/ListGrid.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/grid/PickListBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

QString RunTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return QStringLiteral("<failed: %1>").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString Xdotool(const QStringList& arguments) {
    return RunTool(QStringLiteral("xdotool"), arguments);
}

// The X server's own idea of where a window's top-left corner lies.
QPoint ServerPosition(WId window) {
    const QString info = RunTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    if (!x.hasMatch() || !y.hasMatch())
        return {-1, -1};
    return {x.captured(1).toInt(), y.captured(1).toInt()};
}

WId FocusedWindow() {
    return Xdotool({QStringLiteral("getwindowfocus")}).toULongLong();
}

} // namespace

class tst_ListGridInplaceEditXvfb : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void listOpensAboveEditorAndLeavesFocusInEditor();
    void keysLeadOutOfTheGrid_data();
    void keysLeadOutOfTheGrid();
};

void tst_ListGridInplaceEditXvfb::initTestCase() {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs an X server (run through xvfb-run)");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing");
}

void tst_ListGridInplaceEditXvfb::listOpensAboveEditorAndLeavesFocusInEditor() {
    QWidget window;
    ListGrid* grid = AddFruitPickGrid(window);

    // The grid sits at the very bottom of the screen: no room below its editor.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    window.setGeometry(screen.left() + 100, screen.bottom() + 1 - 60, 340, 60);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(FocusedWindow(), window.winId());

    ListGridInplaceEdit* editor = FocusFruitEditor(*grid);
    QVERIFY(editor);
    QCOMPARE(editor->Style(), isPickList);

    // Real Alt+Down through the X server.
    QCOMPARE(Xdotool({QStringLiteral("key"), QStringLiteral("alt+Down")}), QString());
    QTRY_VERIFY(editor->ListVisible());
    PickListBox* list = editor->PickList();
    QVERIFY(QTest::qWaitForWindowExposed(list));

    const QPoint editorTop = editor->mapToGlobal(QPoint(0, 0));
    QVERIFY(editorTop.y() + editor->height() + list->height() > screen.bottom() + 1);
    QCOMPARE(list->geometry().topLeft(), QPoint(editorTop.x(), editorTop.y() - list->height()));
    QTRY_COMPARE(ServerPosition(list->winId()), list->geometry().topLeft());

    // The focus stays where it was: in the X server, in Qt, in the editor.
    QCOMPARE(FocusedWindow(), window.winId());
    QCOMPARE(QGuiApplication::focusWindow(), window.windowHandle());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
    QVERIFY(!list->isActiveWindow());

    // Keys typed now arrive at the editor, which passes them on to the list.
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(Xdotool({QStringLiteral("key"), QStringLiteral("Down")}), QString());
    QTRY_COMPARE(list->currentRow(), 1);
    QVERIFY(editor->ListVisible());

    // A real click on an entry takes it; the focus still does not move.
    const QPoint onKirsche = list->viewport()->mapToGlobal(list->visualItemRect(list->item(2)).center());
    QCOMPARE(Xdotool({QStringLiteral("mousemove"), QString::number(onKirsche.x()), QString::number(onKirsche.y()),
                      QStringLiteral("click"), QStringLiteral("1")}),
             QString());
    QTRY_VERIFY(!editor->ListVisible());
    QCOMPARE(editor->text(), QStringLiteral("Kirsche"));
    QCOMPARE(grid->Cells(1, 1), QStringLiteral("Kirsche"));
    QCOMPARE(FocusedWindow(), window.winId());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
}

// Regression: Tab, Shift+Tab and Ctrl+Tab stayed in a grid with goTabs, wrapping round; so
// neither the controls around it nor the other page of its tab widget could be reached by keys.
void tst_ListGridInplaceEditXvfb::keysLeadOutOfTheGrid_data() {
    QTest::addColumn<int>("startCol");
    QTest::addColumn<int>("startRow");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("focus"); // afterwards: "Grid(col,row)" or the widget's name
    QTest::addColumn<int>("page");
    // clang-format off
    QTest::addRow("Tab inside") << 0 << 1 << "Tab" << "Grid(1,1)" << 0;
    QTest::addRow("Tab after the last cell") << 1 << 2 << "Tab" << "After" << 0;
    // The page tabs come before their page.
    QTest::addRow("Shift+Tab before the first cell") << 0 << 1 << "shift+Tab" << "qt_tabwidget_tabbar" << 0;
    QTest::addRow("Ctrl+Tab turns the page") << 1 << 1 << "ctrl+Tab" << "Grid(1,1)" << 1;
    QTest::addRow("Ctrl+Shift+Tab turns the page") << 1 << 1 << "ctrl+shift+Tab" << "Grid(1,1)" << 1;
    // clang-format on
}

void tst_ListGridInplaceEditXvfb::keysLeadOutOfTheGrid() {
    QFETCH(int, startCol);
    QFETCH(int, startRow);
    QFETCH(QString, key);
    QFETCH(QString, focus);
    QFETCH(int, page);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    before->setObjectName(QStringLiteral("Before"));
    auto* pages = new QTabWidget;
    auto* grid = new ListGrid;
    SetUpEditorGrid(*grid);
    grid->SetRowCount(3);
    grid->SetOptions(grid->Options() | goEditing | goTabs | goAlwaysShowEditor);
    pages->addTab(grid, QStringLiteral("Liste"));
    pages->addTab(new QLineEdit, QStringLiteral("Andere Seite"));
    auto* after = new QPushButton(QStringLiteral("Weiter"));
    after->setObjectName(QStringLiteral("After"));
    layout->addWidget(before);
    layout->addWidget(pages);
    layout->addWidget(after);
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTRY_COMPARE(FocusedWindow(), window.winId());
    grid->setFocus();
    grid->FocusCell(startCol, startRow);
    QTRY_VERIFY(grid->InplaceEditor() && grid->InplaceEditor()->hasFocus());

    QCOMPARE(Xdotool({QStringLiteral("key"), key}), QString());
    const auto place = [&] {
        QWidget* w = QApplication::focusWidget();
        if (w && (w == grid || grid->isAncestorOf(w)))
            return QStringLiteral("Grid(%1,%2)").arg(grid->Col()).arg(grid->Row());
        return w ? w->objectName() : QStringLiteral("nowhere");
    };
    QTRY_COMPARE(pages->currentIndex(), page);
    if (page == 0)
        QTRY_COMPARE(place(), focus);
    else
        QCOMPARE(QStringLiteral("Grid(%1,%2)").arg(grid->Col()).arg(grid->Row()), focus); // the cell stays
}

QTEST_MAIN(tst_ListGridInplaceEditXvfb)
#include "tst_ListGridInplaceEditXvfb.moc"
