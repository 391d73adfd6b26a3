/*
 * Checks folder creation, atomic file replacement, the removal of left-over temporary files and
 * the German error texts against a real file system. The tests that touch files work in a
 * QTemporaryDir of their own, which is deleted when the test returns, so no state passes from one
 * to the next through the disk. Small helpers write, read and stat files, and Umask fixes the
 * process-wide mask where a test compares modes. Slots ending in _data supply the rows for the
 * slot of the same name. Expected errors are errno values.
 */
#include "core/platform/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {
// True only if the file opened and took the full length. An existing file is truncated, and f
// closes on return, so callers see the new content.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The marker keeps a file that can't be opened apart from an empty one, and makes the comparison
// with the expected content fail visibly.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// lstat looks at a link itself, not at its target. The mask 07777 removes the file type: a regular
// file's 0100640 becomes 0640. A failed call gives 0, which matches no mode expected here.
mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Sets the umask for the life of the object.
class Umask {
public:
    // umask() returns the previous mask as it sets the new one, so a single call both saves and
    // changes it.
    explicit Umask(mode_t mask)
        : old_(::umask(mask)) {}
    // Runs also when a failing QCOMPARE leaves the test early, so later tests get the old mask
    // back.
    ~Umask() { ::umask(old_); }
    // A copy would restore the mask a second time, possibly after someone else had changed it.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;

private:
    mode_t old_;
};
} // namespace

class TestFileSystem : public QObject {
    Q_OBJECT
private slots:
    void makeFolderChain_data() {
        // clang-format off
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("error");
        QTest::addRow("new chain") << "" << "a/b/c" << 0;
        QTest::addRow("existing folder") << "folder" << "a" << 0;
        QTest::addRow("link to a folder") << "link" << "link/b" << 0;
        // mkdir itself reports EEXIST for a name taken by a file, so MakeFolderChain has to look
        // at what is there to return ENOTDIR.
        QTest::addRow("a file in the way") << "file" << "a" << ENOTDIR;
        QTest::addRow("below a file") << "file" << "a/b" << ENOTDIR;
        // clang-format on
    }
    void makeFolderChain() {
        QFETCH(QString, setup);
        QFETCH(QString, folder);
        QFETCH(int, error);
        QTemporaryDir tmp;
        QDir root(tmp.path());
        if (setup == "folder")
            QVERIFY(root.mkdir("a"));
        if (setup == "link")
            QVERIFY(root.mkdir("target") && QFile::link(root.filePath("target"), root.filePath("link")));
        if (setup == "file")
            QVERIFY(writeFile(root.filePath("a"), "not a folder"));
        QCOMPARE(MakeFolderChain(root.filePath(folder).toStdString()), error);
        QCOMPARE(QFileInfo(root.filePath(folder)).isDir(), error == 0);
    }

    void makeFolderChainTakesTheModeLessTheUmask() {
        QTemporaryDir tmp;
        // 0777 less 022 is 0755, expected for the last folder and also for "a", which is made on
        // the way.
        Umask mask(022);
        const QString folder = tmp.path() + "/a/b";
        QCOMPARE(MakeFolderChain(folder.toStdString(), 0777), 0);
        QCOMPARE(modeOf(folder), mode_t(0755));
        QCOMPARE(modeOf(tmp.path() + "/a"), mode_t(0755));
    }

    // Following links keeps the user's link and writes its target; otherwise the name itself
    // becomes the new file and the link's old target stays as it was.
    void replaceFollowsLinksOrNot_data() {
        QTest::addColumn<bool>("followLinks");
        QTest::addRow("following") << true;
        QTest::addRow("not following") << false;
    }
    void replaceFollowsLinksOrNot() {
        QFETCH(bool, followLinks);
        QTemporaryDir tmp;
        const QString target = tmp.path() + "/target", link = tmp.path() + "/link";
        QVERIFY(writeFile(target, "old") && QFile::link(target, link));
        ReplaceOptions options;
        options.followLinks = followLinks;
        QVERIFY(ReplaceFileAtomically(link.toStdString(), "new", options));
        QCOMPARE(QFileInfo(link).isSymLink(), followLinks);
        // Reading through the name gives "new" either way; the check on the target is what tells
        // the two cases apart.
        QCOMPARE(readAll(link), QByteArray("new"));
        QCOMPARE(readAll(target), QByteArray(followLinks ? "new" : "old"));
        // The two entries are the target and the link. Hidden names count too, so a temporary file
        // left behind would make it three.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }

    void replaceGivesTheModeOfTheOptions_data() {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("keepOldFile");
        QTest::addColumn<int>("mode");
        QTest::addRow("new file, by default") << false << true << 0600;
        QTest::addRow("old file kept") << true << true << 0640;
        QTest::addRow("old file not kept") << true << false << 0644;
    }
    void replaceGivesTheModeOfTheOptions() {
        QFETCH(bool, exists);
        QFETCH(bool, keepOldFile);
        QFETCH(int, mode);
        QTemporaryDir tmp;
        // This strict mask would cut both 0640 and 0644 down to 0600. The two rows for an existing
        // file therefore pass only if the mode is set regardless of the umask.
        Umask mask(077);
        const QString file = tmp.path() + "/file";
        // A file created under mask 077 gets 0600, so chmod is needed to give it a mode that
        // differs from the default.
        if (exists)
            QVERIFY(writeFile(file, "old") && ::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        ReplaceOptions options;
        options.keepOldFile = keepOldFile;
        if (!keepOldFile)
            options.mode = 0644;
        QVERIFY(ReplaceFileAtomically(file.toStdString(), "new", options));
        QCOMPARE(readAll(file), QByteArray("new"));
        QCOMPARE(modeOf(file), mode_t(mode));
    }

    // A failed step names its errno and whether the temporary file could not even be created.
    void replaceFailureTellsTheStep() {
        QTemporaryDir tmp;
        ReplaceFailure failure;
        // The folder is missing, so the temporary file can't be created beside the target: ENOENT,
        // with atCreation true.
        QVERIFY(!ReplaceFileAtomically((tmp.path() + "/missing/file").toStdString(), "x", {}, &failure));
        QVERIFY(failure.atCreation);
        QCOMPARE(failure.error, ENOENT);
        QVERIFY(QDir(tmp.path() + "/folder").mkpath("."));
        ReplaceOptions options;
        options.keepOldFile = false;
        // Here the temporary file can be created, but a file can't be renamed over a folder. As
        // failure still holds the first call's values, atCreation must be set to false anew.
        QVERIFY(!ReplaceFileAtomically((tmp.path() + "/folder").toStdString(), "x", options, &failure));
        QVERIFY(!failure.atCreation);
        QCOMPARE(failure.error, EISDIR);
        // Dirs is not in the filter, so "folder" isn't counted; zero means that the failed rename
        // left no temporary file.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // Only the names of this kind's pattern go; a look-alike and the other kind's stay.
    void staleTempFilesOfOneKind_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addRow("visible") << false;
        QTest::addRow("hidden") << true;
    }
    void staleTempFilesOfOneKind() {
        QFETCH(bool, hidden);
        QTemporaryDir tmp;
        QDir root(tmp.path());
        // Six characters after ".tmp-" fit the pattern. The look-alikes have five or seven and
        // must stay.
        const QStringList visible{"f.tmp-a1B2c3", "f.tmp-a1B2c", "f.tmp-a1B2c3x"};
        const QStringList hiddenOnes{".f.tmp-a1B2c3", ".f.tmp-a1B2c"};
        for (const QString& name : visible + hiddenOnes)
            QVERIFY(writeFile(root.filePath(name), "left"));
        ReplaceOptions options;
        options.tempNames = hidden ? TempFileNames::Hidden : TempFileNames::Visible;
        RemoveStaleTempFiles(root.filePath("f").toStdString(), options);
        // In the hidden row the name without a dot survives and the dotted one goes; in the
        // visible row it is the other way round.
        QCOMPARE(root.exists("f.tmp-a1B2c3"), hidden);
        QCOMPARE(root.exists(".f.tmp-a1B2c3"), !hidden);
        QVERIFY(root.exists("f.tmp-a1B2c") && root.exists("f.tmp-a1B2c3x") && root.exists(".f.tmp-a1B2c"));
    }

    // The autostart step's messages are German whatever the system's language.
    void germanErrorTexts_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        QTest::addRow("EACCES") << EACCES << "Keine Berechtigung";
        QTest::addRow("ENOTDIR") << ENOTDIR << "Ist kein Verzeichnis";
        QTest::addRow("ENOSPC") << ENOSPC << "Auf dem Gerät ist kein Speicherplatz mehr frei";
        // EBADF stands for errors without a text of their own: the answer is "Systemfehler" and
        // the number.
        QTest::addRow("unknown") << EBADF << QString("Systemfehler %1").arg(EBADF);
    }
    void germanErrorTexts() {
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(GermanFileErrorText(error)), text);
    }
};

QTEST_GUILESS_MAIN(TestFileSystem)
#include "tst_FileSystem.moc"
