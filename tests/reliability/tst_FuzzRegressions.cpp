// Faults the fuzz targets found, each kept as a case here and as an input in fuzz/corpus.
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/store/DateText.h"
#include "core/store/IniDocument.h"
#include "core/store/IniFile.h"
#include "core/store/TextCodec.h"
#include "gui/grid/GridTextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using namespace std::chrono;

class TestFuzzRegressions : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Clock::setLocalNowForTesting(std::nullopt); }

    // Text whose Windows-1252 bytes happen to be well-formed UTF-8 ("Ã¤" is C3 A4, "ä" in
    // UTF-8), or begin like a byte-order mark, was written as Windows-1252 and came back
    // from the next read as other text: "Ã¤rger" turned into "ärger", "ï»¿[x]" into a section.
    void windows1252TextThatReadsAsUtf8SurvivesSave_data() {
        QTest::addColumn<QString>("value");
        QTest::addRow("mojibake") << QStringLiteral("Ã¤rger mit Ã¼");
        QTest::addRow("byte-order mark lookalike") << QStringLiteral("ï»¿Termin");
        QTest::addRow("plain umlauts stay Windows-1252") << QStringLiteral("Ärger mit Öl");
    }
    void windows1252TextThatReadsAsUtf8SurvivesSave() {
        QFETCH(QString, value);
        QTemporaryDir dir;
        std::string name = dir.filePath("ZAVTerm.ini").toStdString();
        {
            IniFile file(name);
            file.WriteString("Regular", "Row1", "24.12.," + value.toStdString());
            file.UpdateFile();
        }
        IniFile reread(name);
        QCOMPARE(QString::fromStdString(reread.ReadString("Regular", "Row1", "")), "24.12.," + value);
        QFile raw(dir.filePath("ZAVTerm.ini"));
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QByteArray bytes = raw.readAll();
        QCOMPARE(IniDocument::FromBytes(bytes.toStdString()).ToBytes(), bytes.toStdString());
    }

    void sectionLookalikeAtStartOfFileStaysText() {
        std::string text = "\xC3\xAF\xC2\xBB\xC2\xBF[x]\r\nk=v\r\n"; // "ï»¿[x]" as UTF-8
        std::string bytes = EncodeFileText(text);
        QCOMPARE(DecodeFileText(bytes), text);
    }

    // The grid's own text file had the same fault as the data file.
    void gridTextThatReadsAsUtf8SurvivesSave_data() {
        QTest::addColumn<QString>("text");
        QTest::addRow("mojibake") << QStringLiteral("|\r\n3|2\r\n18\r\nÃ¤rger\r\n");
        QTest::addRow("byte-order mark lookalike") << QStringLiteral("ï»¿|\r\n");
        QTest::addRow("plain umlauts") << QStringLiteral("Ärger mit Öl");
        // The reader took a text's own leading U+FEFF for a second byte-order mark and dropped it.
        QTest::addRow("leading zero-width no-break space") << QStringLiteral("\uFEFF|\r\n\uFFFD");
    }
    void gridTextThatReadsAsUtf8SurvivesSave() {
        QFETCH(QString, text);
        QCOMPARE(GridText::Decode(GridText::Encode(text)), text);
    }

    // A date text holding a NUL byte is refused like any other bad text (the message is a
    // C string and quotes it up to the NUL).
    void dateTextWithNulByteIsRefused() {
        Clock::setLocalNowForTesting(LocalDateTime{year(2026) / 12 / 14});
        std::string text("5.3.0\0\0q", 8);
        try {
            StrToDate(text);
            QFAIL("no error");
        } catch (const EConvertError& e) {
            QCOMPARE(std::strcmp(e.what(), "'5.3.0"), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_FuzzRegressions.moc"
