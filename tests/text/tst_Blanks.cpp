#include "core/text/Blanks.h"

#include <QTest>

class TestBlanks : public QObject {
    Q_OBJECT
private slots:
    void trimControlsAndBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("blanks and controls") << " \t\r\n a b \x01\x1f "
                                             << "a b";
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("blanks only") << "   "
                                     << "";
        QTest::addRow("umlauts kept") << " Übung ä "
                                      << "Übung ä";
        QTest::addRow("nothing to trim") << "24.12."
                                         << "24.12.";
    }
    void trimControlsAndBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        std::string s = text.toStdString();
        TrimControlsAndBlanks(s);
        QCOMPARE(QString::fromStdString(s), expected);
    }
};

QTEST_GUILESS_MAIN(TestBlanks)
#include "tst_Blanks.moc"
