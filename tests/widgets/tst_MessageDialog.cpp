/*
 * Checks how a message's kind, button set and title flag turn into a Qt message box and how the
 * answer comes back as an id. In the table tests setNextAnswer supplies the answer beforehand and
 * shownBoxes tells what was asked for, so nothing waits for a user. The last test sets no answer
 * and lets a real box run, closed by a key press.
 */
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/MessageDialog.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

class TestZAVMessageDlg : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { SetApplicationTitle("ZAV Ruduroz"); }
    // Each row expects exactly one box in the record and reads entry 0, so the record has to start
    // empty for every row.
    void cleanup() { MessageBox::reset(); }

    void titleAndIcon_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withTitle");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addRow("warning") << 0 << true << "ZAV Ruduroz - Warnung" << int(QMessageBox::Warning);
        // Without the flag the kind's word stands alone; with it the program's title and a dash
        // come first.
        QTest::addRow("error without title") << 1 << false << "Fehler" << int(QMessageBox::Critical);
        QTest::addRow("information") << 2 << true << "ZAV Ruduroz - Information" << int(QMessageBox::Information);
        QTest::addRow("confirmation") << 3 << true << "ZAV Ruduroz - Bestätigung" << int(QMessageBox::Question);
        QTest::addRow("custom ignores the flag") << 4 << true << "ZAV Ruduroz" << int(QMessageBox::NoIcon);
        // Kinds beyond 3 have no word and no icon of their own, so 4 and 9 both show just the
        // program's title.
        QTest::addRow("custom without flag") << 9 << false << "ZAV Ruduroz" << int(QMessageBox::NoIcon);
    }
    void titleAndIcon() {
        QFETCH(int, kind);
        QFETCH(bool, withTitle);
        QFETCH(QString, title);
        QFETCH(int, icon);
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QCOMPARE(ShowMessageDialog("Text", kind, mbOK, withTitle), int(idOK));
        QCOMPARE(MessageBox::shownBoxes().size(), 1);
        QCOMPARE(MessageBox::shownBoxes()[0].title, title);
        QCOMPARE(int(MessageBox::shownBoxes()[0].icon), icon);
    }

    void buttons_data() {
        // clang-format off
        using B = QMessageBox;
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("buttons");
        QTest::addRow("yes no cancel") << int(mbYes | mbNo | mbCancel) << int(B::Yes | B::No | B::Cancel);
        // The box offers fixed combinations: a set with Yes but no No still gets both, and here
        // loses its Cancel.
        QTest::addRow("yes and cancel give yes no") << int(mbYes | mbCancel) << int(B::Yes | B::No);
        QTest::addRow("ok cancel") << int(mbOK | mbCancel) << int(B::Ok | B::Cancel);
        QTest::addRow("abort retry ignore") << int(mbAbort | mbRetry | mbIgnore) << int(B::Abort | B::Retry | B::Ignore);
        QTest::addRow("retry cancel") << int(mbRetry | mbCancel) << int(B::Retry | B::Cancel);
        QTest::addRow("cancel alone gives ok") << int(mbCancel) << int(B::Ok);
        QTest::addRow("help alone gives ok") << int(1 << 10) << int(B::Ok);
        // clang-format on
    }
    void buttons() {
        QFETCH(int, set);
        QFETCH(int, buttons);
        // The prepared answer comes back even from boxes without a Cancel button, so idCancel
        // below shows how the answer is translated, not which buttons there were.
        MessageBox::setNextAnswer(QMessageBox::Cancel);
        QCOMPARE(ShowMessageDialog("Text", 2, std::uint16_t(set), true), int(idCancel));
        QCOMPARE(int(MessageBox::shownBoxes()[0].buttons), buttons);
    }

    void realBoxAnsweredByKey() {
        // Queued before the call because ShowMessageDialog blocks until the box closes; the timer
        // fires inside the box's own event loop, where Escape stands for Cancel.
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
        });
        QCOMPARE(ShowMessageDialog("Wirklich?", 3, mbYes | mbNo | mbCancel, true), int(idCancel));
    }
};

QTEST_MAIN(TestZAVMessageDlg)
#include "tst_MessageDialog.moc"
