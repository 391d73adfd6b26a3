/*
 * Checks where the data file is placed and how it behaves when it is new, already present or
 * impossible to create. Before each test init() empties a temporary directory and points
 * XDG_DATA_HOME into it, so the DataFile calls work there and leave the user's own data alone.
 * Individual tests then change that variable or plant files before they construct a DataFile,
 * since construction is what creates the folders.
 */
#include "core/errors/Exceptions.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/store/DataFile.h"
#include "core/text/Words.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestZAVDataIniFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Keeps the separator so that expected paths can be formed by plain appending.
    std::string data_; // the data folder with trailing separator

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        // Also removes the temporary directory itself; the mkpath that follows brings it back
        // along with the data folder.
        QDir(dir_.path()).removeRecursively();
        QVERIFY(QDir().mkpath(dir_.path() + "/data"));
        data_ = dir_.path().toStdString() + "/data/";
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_));
    }

    void fullName_data() {
        // clang-format off
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected"); // "<data>" and "<program>" stand for the folders
        QTest::addRow("program's data file") << DataFileName << "<data>ZAV Software/ZAV Ruduroz/ZAVTerm.ini";
        QTest::addRow("empty: program name") << "" << "<name>.ini";
        QTest::addRow("blanks: program name") << "   " << "<name>.ini";
        QTest::addRow("no leading separator stays") << "sub/datei.ini" << "sub/datei.ini";
        // clang-format on
    }
    void fullName() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        expected.replace("<data>", QString::fromStdString(data_));
        // For a blank name the file is called after the running program, which here is this test's
        // executable, so renaming the test target means changing this text.
        expected.replace("<name>", QStringLiteral("tst_DataFile"));
        QCOMPARE(QString::fromStdString(DataFile::FullName(given.toStdString())), expected);
    }

    void dataFolderWithoutTrailingSeparatorGetsOne() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data_.substr(0, data_.size() - 1)));
        QCOMPARE(DataFile::FullName(DataFileName), data_ + "ZAV Software/ZAV Ruduroz/ZAVTerm.ini");
    }

    // When the data folder is the program's own folder, the file lies directly beside the program,
    // and constructing a DataFile must not create the usual subfolders there.
    void dataFolderIsProgramFolder() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(GetApplicationPath()));
        QCOMPARE(QString::fromStdString(DataFile::FullName(DataFileName)),
                 QCoreApplication::applicationDirPath() + "/ZAVTerm.ini");
        DataFile file(DataFileName);
        QVERIFY(!QFileInfo::exists(QCoreApplication::applicationDirPath() + "/ZAV Software"));
    }

    void firstUseCreatesFoldersNotFile() {
        DataFile file(DataFileName);
        QString folder = QString::fromStdString(data_ + "ZAV Software/ZAV Ruduroz");
        QVERIFY(QFileInfo(folder).isDir());
        // Construction makes the folders only. Reading a missing key gives the default and the
        // file appears no earlier than UpdateFile().
        QVERIFY(!QFileInfo::exists(folder + "/ZAVTerm.ini"));
        QCOMPARE(file.ReadInteger("Information", "BeforeDate", 1), 1L);
        file.WriteString("Regular", "Row1", "24.12.,Heiligabend");
        file.UpdateFile();
        QVERIFY(QFileInfo::exists(folder + "/ZAVTerm.ini"));
    }

    void existingFileUntouched() {
        QString folder = QString::fromStdString(data_ + "ZAV Software/ZAV Ruduroz");
        QVERIFY(QDir().mkpath(folder));
        QFile f(folder + "/ZAVTerm.ini");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The hexadecimal spelling is read as 10, and comparing the bytes afterwards shows that
        // reading does not rewrite it as decimal.
        f.write("[Information]\nBeforeDate=0x0A\n");
        f.close();
        DataFile file(DataFileName);
        QCOMPARE(file.ReadInteger("Information", "BeforeDate", 1), 10L);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Information]\nBeforeDate=0x0A\n"));
    }

    void folderThatCannotBeCreated() {
        // A plain file occupies the first folder's name. Construction and reading still work and
        // give defaults; the failure surfaces at UpdateFile(), with the full path in its message.
        QFile plain(QString::fromStdString(data_ + "ZAV Software"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        DataFile file(DataFileName);
        QCOMPARE(file.ReadString("Regular", "Row1", " "), std::string(" "));
        QVERIFY(file.ReadSection("Regular").empty());
        file.WriteString("Regular", "Row1", "24.12.,Heiligabend");
        try {
            file.UpdateFile();
            // Reached only if UpdateFile() returned normally, so a silent loss of the data fails
            // the test.
            QFAIL("no write error");
        } catch (const EIniFileException& e) {
            QCOMPARE(std::string(e.what()), "Unable to write to " + data_ + "ZAV Software/ZAV Ruduroz/ZAVTerm.ini");
        }
    }
};

QTEST_GUILESS_MAIN(TestZAVDataIniFile)
#include "tst_DataFile.moc"
