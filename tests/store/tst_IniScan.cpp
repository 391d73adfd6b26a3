// The one-pass scan must see exactly what IniFile's reads see.
#include "core/store/IniFile.h"
#include "core/store/IniScan.h"
#include "core/store/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The order counts: IniScanLine::section indexes this list, and ReadByIniFile walks it too, so
// both results come out grouped Regular, Once, Information, whatever the order in the file.
const std::vector<std::string_view> Sections{"Regular", "Once", "Information"};

QString Entry(std::string_view section, std::string_view key, std::string_view value) {
    return QString::fromUtf8(std::string(section) + "|" + std::string(key) + "=" + std::string(value));
}

// What the reads see, section by section, each line marked "*" where a read of a single
// setting sees it (the first of its name in the first section of a name); the scan's raw
// bytes decoded the same way, in the encoding of the whole file.
QStringList ReadByIniFile(const std::string& fileName) {
    IniFile file(fileName);
    QStringList entries;
    for (std::string_view section : Sections) {
        QStringList seen;
        for (const auto& [key, value] : file.ReadSectionLines(section)) {
            QString keyText = QString::fromStdString(key).toLower();
            bool single = !seen.contains(keyText) && file.ReadString(section, key, "<none>") == value;
            seen << keyText;
            entries << Entry(section, key, value) + (single ? "*" : "");
        }
    }
    return entries;
}

IniScanResult Scan(const std::string& fileName, QStringList& entries) {
    // Stays in force when the file cannot be opened, as for a missing file or a folder.
    FileEncoding encoding = FileEncoding::Windows1252;
    try {
        if (QFile file(QString::fromStdString(fileName)); file.open(QIODevice::ReadOnly))
            DecodeFileText(file.readAll().toStdString(), encoding);
    } catch (const UnreadableEncoding&) { // the scan must not read such a file at all
    }
    std::vector<QStringList> bySection(Sections.size());
    std::vector<QStringList> seen(Sections.size());
    auto visit = [&](const IniScanLine& line) {
        const std::string key = DecodeFileTextAs(line.key, encoding);
        QString keyText = QString::fromStdString(key).toLower();
        // A line without a key can never be read as a setting, so it gets no star.
        bool single = !line.key.empty() && line.firstSectionOfName && !seen[line.section].contains(keyText);
        // Keys of a later section with the same name are left out of the list: they are listed as
        // entries but never starred. BeforeDate=9 in a second [information] therefore stays
        // unmarked, though no earlier line has that key.
        if (line.firstSectionOfName)
            seen[line.section] << keyText;
        bySection[line.section] << Entry(Sections[line.section], key, DecodeFileTextAs(line.value, encoding)) +
                                       (single ? "*" : "");
        // Returning false would end the scan early with Unsure, as visitorStopsTheScan checks.
        return true;
    };
    IniScanResult result = ScanIniSections(fileName, Sections, visit);
    // Lines delivered before a scan gave up are kept too, whatever the result. An empty list
    // therefore proves that the visitor was never called.
    entries.clear();
    for (const QStringList& list : bySection)
        entries << list;
    return result;
}

// The day cycles through 1 to 28, so each one is valid in March: row 1 gets 2.03., row 28 gets
// 1.03. The line breaks rotate with i % 3, giving LF after row 1, CR after row 2 and CR LF after
// row 3. 6000 rows make about 160 KB, more than two pieces of 64 KiB.
QByteArray ManyLines(int count) {
    const char* endings[] = {"\r\n", "\n", "\r"};
    QByteArray bytes = "[Regular]\r\n";
    for (int i = 1; i <= count; ++i)
        bytes += "Row" + QByteArray::number(i) + "=" + QByteArray::number(i % 28 + 1) + ".03.,Termin " +
                 QByteArray::number(i) + endings[i % 3];
    return bytes;
}

// A CR as the last byte of the first 64 KiB piece and its LF as the first of the next.
QByteArray LineBreakAcrossPieces() {
    QByteArray head = "[Regular]\r\nRow1=01.01.,Anfang\r\n;";
    // The head is 32 bytes long, so 65503 fillers put the CR at offset 65535 and the LF at 65536.
    // The semicolon that ends the head makes the filler a comment line.
    QByteArray bytes = head + QByteArray(65535 - head.size(), 'x') + "\r\nRow2=02.01.,Mitte\r\n";
    Q_ASSERT(bytes.indexOf("\r\nRow2") == 65535);
    return bytes;
}
} // namespace

class TestIniScan : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row. They all share one folder, so every Write replaces
    // the scan.ini of the row before.
    void init() { QVERIFY(dir_.isValid()); }

    void seesWhatReadsSee_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("CR LF") << QByteArray("[Information]\r\nBeforeDate=3\r\n[Regular]\r\nRow1=24.12.,Heiligabend\r\n" "[Once]\r\nRow1=15.03.2030,Zahnarzt, 10 Uhr\r\n");
        // LF followed by CR is not a CR LF pair, so an empty line stands before [Once].
        QTest::addRow("LF, CR and mixed") << QByteArray("[Regular]\nRow1=01.01.,a\rRow2=02.01.,b\r\nRow3=03.01.,c\n\r[Once]\rRow1=01.01.2030,d");
        QTest::addRow("blanks and quotes") << QByteArray("  [ Regular ]  \r\n  Row1  =  \"24.12.,Heiligabend\"  \r\n" "Row2=' 25.12.,x '\r\nRow3=\"unpaired\r\nRow4=\r\n");
        // Row9 occurs once in the file but under the repeated [REGULAR], where a read of a single
        // setting does not look.
        QTest::addRow("names in any case, duplicate keys and sections") << QByteArray("[regular]\r\nrow1=01.01.,erster\r\nROW1=02.01.,zweiter\r\nEintrag=01.05.,Maifeier\r\n" "eintrag=x\r\nRow01=03.01.,führende Null\r\nRow0=04.01.,null\r\n" "[REGULAR]\r\nRow9=05.01.,versteckt\r\n");
        QTest::addRow("lines before the first header") << QByteArray("Row1=01.01.,ohne Abschnitt\r\n[Once]\r\nRow1=01.01.2030,mit\r\n");
        QTest::addRow("garbage lines") << QByteArray( "[Regular]\r\n;Row1=kommentar\r\n=ohne Namen\r\n[kaputt\r\nnur Text\r\n \t \r\n" "Row2 = 02.02.,gut\r\n");
        QTest::addRow("lines without a key") << QByteArray("[Regular]\r\n; Kommentar\r\n 15.08.,Oma \r\n;Row3=01.04.,Tante\r\n24.12\r\n\r\n" "[Information]\r\n1.1.,x\r\nBeforeDate=3\r\n[Once]\r\n01.01.2030, M\xFCller\r\n");
        QTest::addRow("header with text after it") << QByteArray("[Regular] ; Kommentar\r\nRow1=01.01.,a\r\n[Reg]ular]\r\nRow2=x\r\n");
        // A \x escape takes in every hex digit that follows it; here the l and the r end it. A new
        // text with a letter from a to f after the escape needs a split literal.
        QTest::addRow("Windows-1252 text") << QByteArray("[Regular]\r\nRow1=01.01.,M\xFCller \xC4rger\r\n");
        QTest::addRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF[Regular]\r\nRow1=01.01.,M\xC3\xBCller\r\n");
        // The byte F6 before an r is not well-formed UTF-8, while the row above it is. Both sides
        // must still settle on one encoding for the whole file.
        QTest::addRow("UTF-8 with a stray Windows-1252 byte") << QByteArray("[Regular]\r\nRow1=01.01.,Frau M\xC3\xBCller\r\nRow2=02.01.,J\xF6rg\r\n");
        // On its own the second line would read as UTF-8 ("ß“" is well-formed), in the file as
        // Windows-1252.
        QTest::addRow("Windows-1252 with a line that looks like UTF-8") << QByteArray("[Regular]\r\nRow1=01.01.,Gr\xFC\xDF\r\nRow2=02.01.,Ma\xDF\x93\r\n");
        QTest::addRow("NUL in a value") << QByteArray("[Regular]\r\nRow1=01.01.,a\0b\r\n", 24);
        QTest::addRow("empty file") << QByteArray();
        QTest::addRow("key outside ASCII in another section") << QByteArray("[Andere]\r\nSch\xFCssel=1\r\n[Regular]\r\nRow1=01.01.,a\r\n");
        QTest::addRow("key outside ASCII") << QByteArray("[Regular]\r\nSch\xFCssel=01.01.,a\r\n");
        QTest::addRow("settings in a second block") << QByteArray("[Information]\r\nAutoCheck=1\r\n[Once]\r\nRow1=01.01.2030,a\r\n" "[information]\r\nBeforeDate=9\r\nbeforedate=3\r\n");
        QTest::addRow("many lines over several pieces") << ManyLines(6000);
        QTest::addRow("CR LF across two pieces") << LineBreakAcrossPieces();
        // The 200000 fillers exceed three pieces of 65536 bytes, so the value has to be put
        // together from at least four.
        QTest::addRow("a line longer than a piece") << QByteArray("[Regular]\r\nRow1=01.01.," + QByteArray(200000, 'y') + "\r\nRow2=02.01.,kurz\r\n");
        // clang-format on
    }
    void seesWhatReadsSee() {
        QFETCH(QByteArray, bytes);
        std::string fileName = Write(bytes);
        QStringList scanned;
        // QCOMPARE leaves the function on failure, so the lists are compared only after a complete
        // scan.
        QCOMPARE(Scan(fileName, scanned), IniScanResult::Done);
        QCOMPARE(scanned, ReadByIniFile(fileName));
    }

    // The scan reads ASCII bytes; in UTF-16 and UTF-32 there are none to read.
    void wideTextLeftToTheFullRead_data() {
        QTest::addColumn<QByteArray>("bytes");
        // The length is given because the constructor would otherwise stop at the first NUL: 2
        // bytes of mark and 9 characters of 2 bytes make 20.
        QTest::addRow("UTF-16 LE") << QByteArray("\xFF\xFE[\0R\0e\0g\0u\0l\0a\0r\0]\0", 20);
        QTest::addRow("UTF-16 BE") << QByteArray("\xFE\xFF\0[\0R\0e\0g\0u\0l\0a\0r\0]", 20);
        QTest::addRow("UTF-16 LE, the mark alone") << QByteArray("\xFF\xFE");
        QTest::addRow("UTF-16 LE without a mark") << QByteArray("[\0R\0e\0g\0u\0l\0a\0r\0]\0", 18);
        QTest::addRow("UTF-16 BE without a mark") << QByteArray("\0[\0R\0e\0g\0u\0l\0a\0r\0]", 18);
        // Starts with the same FF FE as the UTF-16 LE mark; only the two NULs after it tell them
        // apart.
        QTest::addRow("UTF-32 LE") << QByteArray("\xFF\xFE\0\0[\0\0\0", 8);
        QTest::addRow("UTF-32 BE") << QByteArray("\0\0\xFE\xFF\0\0\0[", 8);
    }
    void wideTextLeftToTheFullRead() {
        QFETCH(QByteArray, bytes);
        QStringList scanned;
        QCOMPARE(Scan(Write(bytes), scanned), IniScanResult::Unsure);
        // Unsure alone would also fit a scan that gave up halfway; no line may have been delivered
        // at all.
        QCOMPARE(scanned, QStringList());
    }

    void missingFileAndFolder() {
        QStringList scanned;
        QCOMPARE(Scan(dir_.filePath("fehlt.ini").toStdString(), scanned), IniScanResult::Missing);
        // A folder exists but cannot be read as a file, so it must not be reported as Missing.
        QCOMPARE(Scan(dir_.path().toStdString(), scanned), IniScanResult::Unsure);
    }

    void visitorStopsTheScan() {
        std::string fileName = Write("[Regular]\r\nRow1=a\r\nRow2=b\r\n");
        int seen = 0;
        // False on the very first call, since 1 < 1 fails; Row2 must then never arrive.
        auto stop = [&](const IniScanLine&) { return ++seen < 1; };
        QCOMPARE(ScanIniSections(fileName, Sections, stop), IniScanResult::Unsure);
        QCOMPARE(seen, 1);
    }

private:
    std::string Write(const QByteArray& bytes) {
        QString name = dir_.filePath(QStringLiteral("scan.ini"));
        QFile file(name);
        // QVERIFY returns without a value and so does not fit in a function that returns a string;
        // qFatal aborts the whole run instead.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
        // The file is closed, and its buffer flushed, when this function ends, before the caller
        // can open it by name.
        return name.toStdString();
    }

    QTemporaryDir dir_;
};

// Needs no display, as it creates only a QCoreApplication. The moc include is required because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestIniScan)
#include "tst_IniScan.moc"
