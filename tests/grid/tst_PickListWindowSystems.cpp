// The grid's pick list as a real window, on X11 (plain Xvfb) and natively on a Wayland
// compositor (with-weston.sh), driven by real input through the X server (XTEST): it opens below
// its cell, a typed key stays in the editor, and a click on an entry takes it.
#include "GridTestUtil.h"

#include "gui/grid/ListGrid.h"
#include "gui/grid/ListGridInplaceEdit.h"
#include "gui/grid/PickListBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QtTest>

namespace {
bool Xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}
} // namespace

class TestPickListWindowSystems : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
            QSKIP("needs a real window system (with-xvfb.sh or with-weston.sh)");
    }

    void opensBelowItsCellKeepsTheKeysAndTakesAClick() {
        QWidget window;
        ListGrid* grid = AddFruitPickGrid(window);
        // A Wayland client never learns where the compositor put an ordinary window; one filling
        // the screen lies where the test can point at it. X11 puts it where asked.
        QPoint origin;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            window.setGeometry(100, 100, 340, 200);
            window.show();
            window.activateWindow();
            origin = window.mapToGlobal(QPoint(0, 0));
        } else {
            window.showFullScreen();
            QTRY_COMPARE(window.windowHandle()->size(), window.screen()->size());
        }
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.isActiveWindow());

        ListGridInplaceEdit* editor = FocusFruitEditor(*grid);
        QVERIFY(editor);
        QCOMPARE(editor->Style(), isPickList);
        const QPoint editorOnScreen = origin + editor->mapTo(&window, QPoint(0, 0));

        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("alt+Down")}));
        QTRY_VERIFY(editor->ListVisible());
        PickListBox* list = editor->PickList();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QCOMPARE(list->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)),
                 editorOnScreen - origin + QPoint(0, editor->height()));

        // Keys typed now arrive at the editor, which passes them on to the list.
        QCOMPARE(list->currentRow(), 0);
        QVERIFY(Xdotool({QStringLiteral("key"), QStringLiteral("Down")}));
        QTRY_COMPARE(list->currentRow(), 1);
        QVERIFY(Xdotool({QStringLiteral("type"), QStringLiteral("k")}));
        QTRY_COMPARE(list->currentRow(), 2);
        QVERIFY(editor->ListVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
        QCOMPARE(QGuiApplication::focusWindow(), window.windowHandle());
        QCOMPARE(editor->text(), QStringLiteral("Apfel"));

        // A real click on an entry, where the list was asked to be: below its cell.
        const QPoint onBirne = editorOnScreen + QPoint(0, editor->height()) +
                               list->viewport()->mapTo(list, list->visualItemRect(list->item(1)).center());
        QVERIFY(Xdotool({QStringLiteral("mousemove"), QString::number(onBirne.x()), QString::number(onBirne.y())}));
        QTRY_VERIFY(list->viewport()->underMouse());
        QVERIFY(Xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        QTRY_VERIFY(!editor->ListVisible());
        QCOMPARE(editor->text(), QStringLiteral("Birne"));
        QCOMPARE(grid->Cells(1, 1), QStringLiteral("Birne"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor));
    }
};

QTEST_MAIN(TestPickListWindowSystems)
#include "tst_PickListWindowSystems.moc"
