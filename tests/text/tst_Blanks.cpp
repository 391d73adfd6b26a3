/*
 * Runs two functions on std::string through tables of rows: the trim, which changes its argument
 * in place, and the blank test, which has to count the same characters as nothing. Each _data
 * function fills the table that the test of the same name runs through once per row, and no GUI
 * application is needed.
 */
#include "core/text/Blanks.h"

#include <QTest>

class TestBlanks : public QObject {
    Q_OBJECT
private slots:
    void trimControlsAndBlanks_data() {
        // clang-format off
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("blanks and controls") << " \t\r\n a b \x01\x1f " << "a b";
        QTest::addRow("empty") << "" << "";
        QTest::addRow("blanks only") << "   " << "";
        // In UTF-8 both umlauts begin with byte 0xC3, which is negative where char is signed; a
        // trim comparing plain chars with a blank would cut into them.
        QTest::addRow("umlauts kept") << " Übung ä " << "Übung ä";
        QTest::addRow("nothing to trim") << "24.12." << "24.12.";
        // clang-format on
    }
    void trimControlsAndBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        std::string s = text.toStdString();
        TrimControlsAndBlanks(s);
        QCOMPARE(QString::fromStdString(s), expected);
    }

    // A cell the editor takes for empty: the same rule as the trim, not only spaces.
    void isBlankText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("blank");
        QTest::addRow("empty") << QByteArray() << true;
        QTest::addRow("blanks and controls") << QByteArray(" \t\r\n\x01\x1f ") << true;
        QTest::addRow("a letter among blanks") << QByteArray(" a ") << false;
        QTest::addRow("no-break space is text") << QByteArray("\xc2\xa0") << false;
        QTest::addRow("DEL is text") << QByteArray("\x7f") << false;
    }
    void isBlankText() {
        QFETCH(QByteArray, text);
        QFETCH(bool, blank);
        QCOMPARE(IsBlankText(text.toStdString()), blank);
    }
};

QTEST_GUILESS_MAIN(TestBlanks)
#include "tst_Blanks.moc"
