// The program's application object speaks German in the texts Qt draws itself (context menus),
// while the standard message box keeps the words it has always had on its buttons.
#include "DataHome.h"
#include "ModalWindows.h"
#include "RecordingWindows.h"
#include "gui/editor/EditorWindow.h"
#include "gui/errors/GuardedApplication.h"
#include "gui/grid/InplaceEdit.h"
#include "gui/widgets/MessageBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace {
// Right-clicks the widget through its window, as the window system delivers a click, and returns
// the texts of the context menu that opens; then closes it.
void readContextMenu(QWidget* target, QStringList& texts) {
    // Started before the click, because a spin box runs its menu in an event loop of its own: the
    // click then does not return until the menu closes, and only a timer can read and close it.
    QTimer reader;
    reader.setSingleShot(true);
    QObject::connect(&reader, &QTimer::timeout, [&texts] {
        // A failure here leaves only the lambda; the texts then stay empty and the caller's
        // comparison fails as well.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text();
        // Ends the menu's event loop, if it has one, and leaves no popup open for the next row.
        menu->close();
    });
    reader.start(0);
    QWidget* window = target->window();
    // The click goes to the top-level window, which has the window handle, at the target's centre
    // in that window's coordinates; Qt then finds the child below the pointer.
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, target->mapTo(window, target->rect().center()));
    // A menu that opens without blocking lets the click return first. The timer is local, so
    // leaving before it has fired would drop the reading.
    QTRY_VERIFY(!reader.isActive());
}
} // namespace

class TestQtGermanTexts : public QObject {
    Q_OBJECT
    DataHome home_;

private slots:
    void cleanup() { MessageBox::reset(); }

    // Undo/Redo/.../Step up/Step down were English in a German window.
    void contextMenusOfCellAndWarningDaysReadGerman_data() {
        // The expected texts are the raw action texts: & marks the mnemonic, and the shortcut
        // follows after a tab.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QStringList>("texts");
        // Qt's German words, key names included.
        const QStringList editing{"&Rückgängig\tStrg+Z", "Wieder&herstellen\tStrg+Y", "&Ausschneiden\tStrg+X",
                                  "&Kopieren\tStrg+C",   "Einf&ügen\tStrg+V",         "Löschen"};
        QTest::addRow("a cell") << "cell" << editing + QStringList{"Alles auswählen\tStrg+A"};
        // The spin box's menu has the same editing entries, then its own select-all, without a
        // key, and the two steps.
        QTest::addRow("the warning days")
            << "warning days" << editing + QStringList{"&Alles auswählen", "&Inkrementieren", "&Dekrementieren"};
    }
    void contextMenusOfCellAndWarningDaysReadGerman() {
        QFETCH(QString, control);
        QFETCH(QStringList, texts);
        RecordingWindows windows;
        EditorWindow form(windows);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QWidget* target = form.warningDaysEdit;
        if (control == "cell") {
            form.recurringGrid->setFocus();
            // The click needs the cell's editor, not the grid, so this waits until the focused
            // grid has one and shows it.
            QTRY_VERIFY(form.recurringGrid->InplaceEditor() && form.recurringGrid->InplaceEditor()->isVisible());
            target = form.recurringGrid->InplaceEditor();
        }
        QStringList shown;
        readContextMenu(target, shown);
        QCOMPARE(shown, texts);
    }

    void standardBoxesKeepTheirButtonWords_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QStringList>("words");
        QTest::addRow("question") << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                  << QStringList{"&Yes", "&No", "Cancel"};
        QTest::addRow("notice") << int(QMessageBox::Ok) << QStringList{"OK"};
        QTest::addRow("ok or cancel") << int(QMessageBox::Ok | QMessageBox::Cancel) << QStringList{"OK", "Cancel"};
    }
    void standardBoxesKeepTheirButtonWords() {
        QFETCH(int, buttons);
        QFETCH(QStringList, words);
        QStringList shown;
        // Set up before the box is shown, since show blocks while the box is open.
        whenShown([&shown](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            QVERIFY(box);
            // button() gives null for a button the box lacks. Asking in this fixed order makes the
            // words independent of the order in which the platform's style lays the buttons out.
            for (QMessageBox::StandardButton b :
                 {QMessageBox::Yes, QMessageBox::No, QMessageBox::Ok, QMessageBox::Cancel})
                if (QAbstractButton* button = box->button(b))
                    shown << button->text();
        });
        MessageBox::show(nullptr, QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Frage?"),
                         QMessageBox::StandardButtons(buttons));
        QCOMPARE(shown, words);
    }
};

// QTEST_MAIN would create a plain QApplication; the German texts come with GuardedApplication, so
// it has to be the application object here.
int main(int argc, char** argv) {
    GuardedApplication app(argc, argv);
    TestQtGermanTexts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QtGermanTexts.moc"
