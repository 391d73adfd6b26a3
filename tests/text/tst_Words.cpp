/*
 * Pins down how words are found and counted in a string split by delimiter characters. Words and
 * positions both count from 1, and position 0 with an empty word means that there is no such word.
 * A run of delimiters separates like a single one, and leading or trailing delimiters add no empty
 * words.
 */
#include "core/text/Words.h"

#include <QTest>

class TestWords : public QObject {
    Q_OBJECT
private slots:
    void words_data() {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("word");
        QTest::addRow("first word") << 1 << "24.12.,Weihnachten" << 1 << "24.12.";
        QTest::addRow("second word") << 2 << "24.12.,Weihnachten" << 8 << "Weihnachten";
        QTest::addRow("leading delimiter skipped") << 1 << ",Geburtstag" << 2 << "Geburtstag";
        QTest::addRow("lone comma") << 1 << "," << 0 << "";
        QTest::addRow("no delimiter") << 1 << "24.12." << 1 << "24.12.";
        QTest::addRow("word zero") << 0 << "a,b" << 0 << "";
        QTest::addRow("empty text") << 1 << "" << 0 << "";
        // The letters stand at 3, 6 and 10, so the third word is "c" at 10 despite the doubled
        // commas.
        QTest::addRow("repeated delimiters") << 3 << ",,a,,b,,,c," << 10 << "c";
        QTest::addRow("beyond last word") << 4 << "a,b,c" << 0 << "";
    }
    void words() {
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, word);
        std::string s = text.toStdString();
        QCOMPARE(int(WordPosition(n, s, ",")), position);
        QCOMPARE(QString::fromStdString(ExtractWord(n, s, ",")), word);
    }

    // Positions beyond 255 once wrapped around and picked the wrong word.
    void wordsBeyond255Characters() {
        std::string text = std::string(300, 'x') + "," + std::string(3000, 'y') + ",z";
        // 300 x and a comma fill 1 to 301, the y run from 302 to 3301, the next comma is at 3302,
        // and so z is at 3303.
        QCOMPARE(WordPosition(3, text, ","), 3303u);
        QCOMPARE(ExtractWord(2, text, ","), std::string(3000, 'y'));
        QCOMPARE(WordCount(text, ","), 3u);
    }

    void wordCount_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addRow("empty") << "" << 0;
        QTest::addRow("limiters only") << "\r\r" << 0;
        QTest::addRow("blank lines dropped") << "a\r\r\rb\r" << 2;
    }
    void wordCount() {
        QFETCH(QString, text);
        QFETCH(int, count);
        QCOMPARE(int(WordCount(text.toStdString(), "\r")), count);
    }
};

QTEST_GUILESS_MAIN(TestWords)
#include "tst_Words.moc"
