/*
 * Checks that the editor's window size survives being written and read back, and that unusable
 * content counts as no size. The tests share one DataHome, so the size file is removed before each
 * test and each data row. Broken content is put into the file directly, past WriteEditorSize,
 * which refuses absurd sizes itself.
 */
#include "DataHome.h"
#include "core/editor/EditorSize.h"

#include <QFile>
#include <QTest>

namespace {
// An absent size stays absent, so one QCOMPARE covers both outcomes.
std::optional<QSize> asQSize(const std::optional<WindowSize>& size) {
    return size ? std::optional(QSize(size->width, size->height)) : std::nullopt;
}
} // namespace

class TestEditorSize : public QObject {
    Q_OBJECT
    DataHome home_;

    QString sizeFile() const { return home_.stateDir() + QStringLiteral("/ZAV Software/ZAV Ruduroz/EditorSize"); }

private slots:
    // Usually there is nothing to remove, so the result is not looked at.
    void init() { QFile::remove(sizeFile()); }

    void fileInTheStateFolder() { QCOMPARE(QString::fromStdString(EditorSizeFileName()), sizeFile()); }

    void writtenSizeIsReadBack() {
        QVERIFY(WriteEditorSize(EditorSizeFileName(), WindowSize{640, 480}));
        QCOMPARE(asQSize(ReadEditorSize(EditorSizeFileName())), std::optional(QSize(640, 480)));
        // The second, different size shows that an existing file is replaced.
        QVERIFY(WriteEditorSize(EditorSizeFileName(), WindowSize{700, 500}));
        QCOMPARE(asQSize(ReadEditorSize(EditorSizeFileName())), std::optional(QSize(700, 500)));
    }

    void missingFileHoldsNoSize() { QCOMPARE(asQSize(ReadEditorSize(EditorSizeFileName())), std::nullopt); }

    void brokenOrAbsurdSizeIsIgnored_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QSize>>("size");
        QTest::addRow("as written") << QByteArray("[EditorSize]\nWidth=640\nHeight=480\n")
                                    << std::optional(QSize(640, 480));
        QTest::addRow("CR LF") << QByteArray("[EditorSize]\r\nWidth=640\r\nHeight=480\r\n")
                               << std::optional(QSize(640, 480));
        QTest::addRow("empty") << QByteArray() << std::optional<QSize>();
        QTest::addRow("no height") << QByteArray("Width=640\n") << std::optional<QSize>();
        QTest::addRow("zero") << QByteArray("Width=0\nHeight=480\n") << std::optional<QSize>();
        QTest::addRow("negative") << QByteArray("Width=-640\nHeight=480\n") << std::optional<QSize>();
        QTest::addRow("beyond every screen") << QByteArray("Width=640\nHeight=99999999\n") << std::optional<QSize>();
        // Too many digits for an int, so the conversion itself must fail rather than wrap to a
        // plausible number.
        QTest::addRow("beyond int") << QByteArray("Width=640\nHeight=99999999999999999999\n") << std::optional<QSize>();
        QTest::addRow("no number") << QByteArray("Width=breit\nHeight=480\n") << std::optional<QSize>();
        QTest::addRow("trailing text") << QByteArray("Width=640px\nHeight=480\n") << std::optional<QSize>();
        // The length is given because the bytes begin with a NUL; without it the array would be
        // empty and repeat the row "empty".
        QTest::addRow("binary") << QByteArray("\0\xff\xfeWidth=\0", 10) << std::optional<QSize>();
    }
    void brokenOrAbsurdSizeIsIgnored() {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QSize>, size);
        QVERIFY(WriteEditorSize(EditorSizeFileName(), WindowSize{1, 1})); // creates the folder
        QFile file(sizeFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closing flushes the bytes to disk before they are read back.
        file.close();
        QCOMPARE(asQSize(ReadEditorSize(EditorSizeFileName())), size);
    }

    void absurdSizeIsNotWritten() {
        QVERIFY(!WriteEditorSize(EditorSizeFileName(), WindowSize{0, 480}));
        // One above the limit, with a valid width, so the height alone causes the refusal.
        QVERIFY(!WriteEditorSize(EditorSizeFileName(), WindowSize{640, LargestWindowSide + 1}));
        // Holds only because init() removed the file: a refused write must not create one.
        QVERIFY(!QFile::exists(sizeFile()));
    }

    void withoutStateFolderNothingIsWritten() {
        // An empty file name is refused for writing and holds no size when read.
        QVERIFY(!WriteEditorSize("", WindowSize{640, 480}));
        QCOMPARE(asQSize(ReadEditorSize("")), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestEditorSize)
#include "tst_EditorSize.moc"
