/*
 * Exercises IniFile and IniDocument mostly through real files: a test writes exact bytes, lets an
 * object read or change them, commits, and compares the bytes, metadata and temporary files left
 * in the folder. Table-driven cases come in pairs, where the slot ending in _data fills the rows
 * and its partner runs once per row. A new folder is made before each run, so path_ and name_ name
 * a file that does not exist until the test creates it. Faults such as lowered resource limits or
 * a changed user id run in a forked child, which reports through its exit code because a test
 * macro failing there would not reach the parent.
 */
#include "Utf16Text.h"
#include "core/errors/Exceptions.h"
#include "core/store/CommitLock.h"
#include "core/store/IniDocument.h"
#include "core/store/IniFile.h"
#include "core/store/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Returns the text "<missing>" instead of failing when the file cannot be opened, so a comparison
// against expected bytes shows the absence directly. The data tables use the same word to say that
// no file is to be created.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// Truncates and rewrites the file in place, as a text editor might, so an existing file keeps its
// inode, mode, owner and links. The data reaches the file at the latest when f is destroyed on
// return. A failed check in here marks the test as failed but leaves only this helper, not the
// calling test.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Converts to UTF-8, the form in which these tests hand names, keys and values to IniFile whatever
// the file's encoding is. The length travels along, so an embedded NUL survives.
std::string s(const QString& text) {
    return text.toStdString();
}
// Reads the bytes as UTF-8 again, the reverse of s(). Comparing QStrings also makes a mismatch
// readable in the test log.
QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Applies "W|section|key|value", "I|section|key|number", "B|section|key|0 or 1",
// "D|section|key|value" (DeleteLine), "R|section|key=value|key=value..." (ReplaceSectionLines)
// and "E|section".
void apply(IniFile& file, const QStringList& operations) {
    // The operations run in the order listed and stay pending in the object: the caller decides
    // when to commit, which lets a test change the file in between.
    for (const QString& op : operations) {
        // Splitting at each bar means a value cannot hold one. Empty fields are kept, so
        // "D|Once||01.01.2000,alt" gives an empty key, which stands for a line written without a
        // key.
        QStringList p = op.split('|');
        // This operation takes a varying number of fields, so it builds a list first. "R|Once" has
        // nothing after the section and passes an empty list, which asks for the section's rows to
        // go.
        if (p[0] == "R") {
            std::vector<std::pair<std::string, std::string>> lines;
            // The key ends at the first equals sign and the rest is the value, later equals signs
            // included: "Row2=y=z" becomes "Row2" and "y=z".
            for (const QString& line : p.mid(2))
                lines.emplace_back(s(line.section('=', 0, 0)), s(line.section('=', 1)));
            file.ReplaceSectionLines(s(p[1]), lines);
        } else if (p[0] == "W")
            file.WriteString(s(p[1]), s(p[2]), s(p[3]));
        else if (p[0] == "D")
            file.DeleteLine(s(p[1]), s(p[2]), s(p[3]));
        else if (p[0] == "I")
            file.WriteInteger(s(p[1]), s(p[2]), p[3].toInt());
        else if (p[0] == "B")
            file.WriteBool(s(p[1]), s(p[2]), p[3] == "1");
        else
            file.EraseSection(s(p[1]));
    }
}

// Runs `body` in a child process and returns its exit code: for faults that must not touch
// the test process itself (a file-size limit).
int inChild(const std::function<int()>& body) {
    // The child starts with a copy of the parent's memory, so body can use what its caller
    // captured, but nothing it changes there comes back. Results travel through the exit code and
    // the shared file system.
    pid_t pid = fork();
    // _exit ends the child on the spot. Returning, or leaving through the normal exit path, would
    // let a second copy of the test program go on with the same temporary folder and log.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A death by signal is moved above 100, out of reach of the codes the bodies return (0 to 9)
    // and of the setup codes 90 and 91. A child killed for exceeding its file size thus yields 100
    // + SIGXFSZ.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The ids are plain numbers and need no account on the machine. 65534 serves as both user and
// primary group of the unprivileged writer. These values also appear as text in the setfacl
// arguments and in expected metadata such as "uid 65534 gid 65534", which must change along with
// them.
constexpr uid_t OrdinaryUser = 65534;
constexpr uid_t OtherUser = 1234;
constexpr gid_t SharedGroup = 100;

// inChild, as an ordinary user with these supplementary groups when the test runs as root:
// root ignores file modes. The folder must let that user in.
int asOrdinaryUser(const QString& folder, const std::function<int()>& body, const std::vector<gid_t>& groups = {}) {
    // QTemporaryDir makes its folder accessible to its owner alone, so a child that gives up root
    // could not create files in it. Code 90 reports that this preparation failed, which no body
    // returns.
    if (geteuid() == 0 && chmod(folder.toLocal8Bit().constData(), 0777) != 0)
        return 90;
    // The switch of user takes place in a child because a process that has given up root this way
    // cannot take it back, and the parent still needs it for later tests and for cleaning up.
    return inChild([&] {
        // The groups must be set before the user id, since after setuid the process lacks the
        // right to change them. An empty list removes root's supplementary groups too. When the
        // tests run as an ordinary user, nothing is switched and groups has no effect.
        if (geteuid() == 0 &&
            (setgroups(groups.size(), groups.data()) != 0 || setgid(OrdinaryUser) != 0 || setuid(OrdinaryUser) != 0))
            return 91;
        return body();
    });
}

// A program's exit code, -1 when it could not run; its output in `output`.
int run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
    QProcess process;
    // The arguments go to the program as they are, without a shell, so paths need no quoting.
    process.start(program, arguments);
    // A program that is not installed also ends here, since waiting for a process that did not
    // start returns false. Callers that compare with 0 therefore treat a missing tool like one
    // that failed.
    if (!process.waitForFinished() || process.exitStatus() != QProcess::NormalExit)
        return -1;
    // The output is stored for a nonzero exit code as well, but left untouched when the result is
    // -1.
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitCode();
}

// Owner, group, mode and link count of a file, its ACL entries beyond the mode (as getfacl
// lists them) and its user attributes, on one line.
QString metadataOf(const QString& path) {
    // lstat describes the name itself: if a save put something else in place of the file, or left
    // a link there, the text shows that entry and not a target.
    struct stat st {};
    if (lstat(path.toLocal8Bit().constData(), &st) != 0)
        return "missing";
    // The mode is masked to its permission bits and printed as four octal digits, giving for
    // example "uid 65534 gid 100 mode 0640 links 1". Replacement rows in the tables are written in
    // exactly this form.
    QString text = QStringLiteral("uid %1 gid %2 mode %3 links %4")
                       .arg(st.st_uid)
                       .arg(st.st_gid)
                       .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'))
                       .arg(st.st_nlink);
    QByteArray acl;
    // With --skip-base a file that has just the three ordinary entries prints nothing, and
    // --numeric keeps the text independent of account names. The result code is ignored, so
    // without the tool the ACL part is simply left out.
    run("getfacl", {"--omit-header", "--numeric", "--skip-base", "--absolute-names", path}, &acl);
    // getfacl ends its list with a blank line. Dropping empty parts keeps that line out and makes
    // the list empty for a file without extra entries.
    QStringList entries = QString::fromUtf8(acl).split('\n', Qt::SkipEmptyParts);
    if (!entries.isEmpty())
        text += " acl " + entries.join(',');
    char names[4096];
    ssize_t size = listxattr(path.toLocal8Bit().constData(), names, sizeof names);
    // listxattr returns the names one after another, each closed by a NUL, so the step is the
    // name's length plus one. A size of 0 or -1 (no attributes, no support, or more than the
    // buffer holds) skips the loop.
    for (const char* name = names; size > 0 && name < names + size; name += std::strlen(name) + 1) {
        char value[256];
        // The value comes back without a closing NUL, so its length has to be passed on. A value
        // longer than the buffer gives -1 and is left out of the text.
        ssize_t length = getxattr(path.toLocal8Bit().constData(), name, value, sizeof value);
        // Names outside "user." belong to the system; the ACL, for one, is stored as such an
        // attribute and is already listed above.
        if (std::string_view(name).starts_with("user.") && length >= 0)
            text += QStringLiteral(" %1=%2").arg(name, QString::fromUtf8(value, length));
    }
    return text;
}

// Lists the names a commit gives its temporary files, hidden ones included. After a save that
// succeeded or was refused the list is expected to be empty; after a killed one it is not.
QStringList tempFilesIn(const QString& folder) {
    return QDir(folder).entryList({"*.tmp-*"}, QDir::Files | QDir::Hidden | QDir::System);
}
} // namespace

// QtTest finds the private slots through the meta-object, calls initTestCase once and init before
// each test and each data row. The members hold nothing but the location of the current run's
// folder and file, so no slot depends on another having run before it.
class TestIniFile : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> tempDir_;
    // dir_, path_ and name_ are derived from tempDir_ in init and describe the same place: path_
    // is for Qt calls, and name_ is the same path as a byte string for IniFile, system calls and
    // the error texts.
    QDir dir_;
    QString path_;
    std::string name_;
    QString aclFolder_; // where test folders are made: one whose file system keeps ACLs, if any

private slots:
    // Looks for a folder whose file system accepts ACLs by setting one on a trial file. aclFolder_
    // stays empty when neither place does or when setfacl cannot be run, and the ACL rows are then
    // skipped.
    void initTestCase() {
        // The temporary folder comes first and the build folder is the fallback, since a temporary
        // folder held in memory may lack ACL support while the disk has it.
        for (const QString& base : {QDir::tempPath(), QCoreApplication::applicationDirPath()}) {
            // The probe folder removes itself at the end of each pass, also when the loop is left
            // early.
            QTemporaryDir probe(base + "/acl-probe-XXXXXX");
            writeBytes(probe.filePath("file"), "");
            if (run("setfacl", {"-m", "u:1234:r", probe.filePath("file")}) == 0) {
                aclFolder_ = base;
                break;
            }
        }
    }

    void init() {
        // A fresh folder: no test sees another's leftovers.
        tempDir_ = std::make_unique<QTemporaryDir>((aclFolder_.isEmpty() ? QDir::tempPath() : aclFolder_) +
                                                   "/tst_IniFile-XXXXXX");
        // A failure here keeps QtTest from running the test function, so no test writes to a path
        // that is empty or relative.
        QVERIFY(tempDir_->isValid());
        dir_.setPath(tempDir_->path());
        // The file is named but not created: a test that writes nothing first starts from a
        // missing file.
        path_ = dir_.filePath("ZAVTerm.ini");
        name_ = s(path_);
    }

    void readString_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        // The tests pass "<default>" as the fallback, which tells a key that was not found from
        // one with an empty value: "k=" has to give "" and not the fallback.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QByteArray regular = "[Regular]\r\nRow1=24.12.,Heiligabend\r\n";
        QTest::addRow("plain") << regular << "Regular" << "Row1" << "24.12.,Heiligabend";
        QTest::addRow("names in other case") << regular << "rEGULAR" << "ROW1" << "24.12.,Heiligabend";
        QTest::addRow("blanks around the names") << regular << " Regular " << " Row1 " << "24.12.,Heiligabend";
        // Blanks are dropped around the section name, inside and outside its brackets, around the
        // key and around the value. The blank inside "a b" belongs to the value and stays.
        QTest::addRow("blanks in the file") << QByteArray(" [ Regular ] \r\n \t Row1 \t=  a b  \t\r\n") << "Regular" << "Row1" << "a b";
        // Trimming comes before unquoting: the value ends in a blank after the closing quote, and
        // the quotes must still be recognised as a pair.
        QTest::addRow("double quotes") << QByteArray("[A]\r\nk= \"a b\" \r\n") << "A" << "k" << "a b";
        QTest::addRow("single quotes") << QByteArray("[A]\r\nk='a b'\r\n") << "A" << "k" << "a b";
        // Unquoting is done once: ''a'' loses its outer pair and comes out as 'a'.
        QTest::addRow("one pair of quotes only") << QByteArray("[A]\r\nk=''a''\r\n") << "A" << "k" << "'a'";
        QTest::addRow("unpaired quotes kept") << QByteArray("[A]\r\nk='a\"\r\n") << "A" << "k" << "'a\"";
        // A single quote character is both the first and the last one of its value. Removing a
        // pair needs at least two characters, so this value stays as it is.
        QTest::addRow("lone quote kept") << QByteArray("[A]\r\nk=\"\r\n") << "A" << "k" << "\"";
        QTest::addRow("inner quotes kept") << QByteArray("[A]\r\nk=a \"b\"\r\n") << "A" << "k" << "a \"b\"";
        QTest::addRow("equals sign in the value") << QByteArray("[A]\r\nk=a=b\r\n") << "A" << "k" << "a=b";
        QTest::addRow("empty value") << QByteArray("[A]\r\nk=\r\n") << "A" << "k" << "";
        QTest::addRow("missing key") << regular << "Regular" << "Row2" << "<default>";
        QTest::addRow("missing section") << regular << "Once" << "Row1" << "<default>";
        QTest::addRow("missing file") << QByteArray("<missing>") << "Regular" << "Row1" << "<default>";
        QTest::addRow("empty file") << QByteArray() << "Regular" << "Row1" << "<default>";
        QTest::addRow("LF-only lines") << QByteArray("[A]\nx=1\nk=v\n[B]\nk=w\n") << "B" << "k" << "w";
        QTest::addRow("lone CR lines") << QByteArray("[A]\rx=1\rk=v\r[B]\rk=w") << "A" << "k" << "v";
        QTest::addRow("no line break at the end") << QByteArray("[A]\r\nk=v") << "A" << "k" << "v";
        // A line without an equals sign, control bytes and a line with an empty key are passed
        // over, and the search goes on to the key behind them.
        QTest::addRow("garbage lines") << QByteArray("[A]\r\ngarbage\r\n\x01\x02\r\n=x\r\nk=v\r\n") << "A" << "k" << "v";
        // The lookup asks for the literal text before the equals sign. A comment must stay hidden
        // even then, or a switched-off line would act as a setting.
        QTest::addRow("comment is no key") << QByteArray("[A]\r\n;k=c\r\n") << "A" << ";k" << "<default>";
        QTest::addRow("comment before the key") << QByteArray("[A]\r\n;k=c\r\nk=v\r\n") << "A" << "k" << "v";
        QTest::addRow("duplicate keys: first wins") << QByteArray("[A]\r\nk=1\r\nK=2\r\n") << "A" << "k" << "1";
        // ReadString looks in the first block of a repeated section and no further, so j, which
        // stands in the second block, counts as missing. ReadSectionLines does go through the
        // later blocks.
        QTest::addRow("duplicate sections: first wins") << QByteArray("[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n") << "A" << "j" << "<default>";
        QTest::addRow("key before the first section") << QByteArray("k=0\r\n[A]\r\n") << "A" << "k" << "<default>";
        QTest::addRow("text after the bracket") << QByteArray("[A] ; note\r\nk=v\r\n") << "A" << "k" << "v";
        // "[B" lacks its closing bracket and does not end section A, so k is still found there.
        QTest::addRow("unclosed bracket is no section") << QByteArray("[A]\r\n[B\r\nk=v\r\n") << "A" << "k" << "v";
        // The length 12 is given because the literal holds a NUL, where a plain conversion would
        // stop: 5 bytes for the header line, 5 for "k=a", NUL and "b", 2 for the line break.
        QTest::addRow("NUL bytes") << QByteArray("[A]\r\nk=a\0b\r\n", 12) << "A" << "k" << QString::fromUtf8("a\0b", 3);
        // The literal is split after \xDC because the following "be" would be read as further hex
        // digits. Names are compared without regard to case after decoding, so the byte F6 (ö)
        // matches the Ö asked for.
        QTest::addRow("umlauts in names") << QByteArray("[\xDC" "bersicht]\r\nSch\xF6n=ja\r\n") << "übersicht" << "SCHÖN" << "ja";
        // clang-format on
    }
    void readString() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // A row marked "<missing>" leaves the path empty, which differs from the row that writes a
        // file of no bytes. Both have to read as a file without sections.
        if (file != "<missing>")
            writeBytes(path_, file);
        IniFile ini(name_);
        QCOMPARE(q(ini.ReadString(s(section), s(key), "<default>")), expected);
    }

    // 7 is the fallback the test passes and no valid row has that value, so an expected 7 means
    // that the text was refused as a number.
    void readInteger_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::addRow("decimal") << "14" << 14;
        QTest::addRow("hex 0x") << "0x0A" << 10;
        QTest::addRow("hex 0X lower digits") << "0X0a" << 10;
        QTest::addRow("hex dollar") << "$1F" << 31;
        QTest::addRow("minus") << "-3" << -3;
        QTest::addRow("blanks around") << "  42  " << 42;
        // The number is parsed from the value as ReadString would give it, trimmed and without its
        // quotes.
        QTest::addRow("quoted") << "'5'" << 5;
        QTest::addRow("letters") << "abc" << 7;
        QTest::addRow("empty") << "" << 7;
        QTest::addRow("trailing garbage") << "12abc" << 7;
        QTest::addRow("inner blank") << "1 2" << 7;
        // This value and the 18-digit hex one below exceed even 64 bits, so they show that
        // overflow is noticed while parsing and does not wrap round to some number within range.
        QTest::addRow("overflow") << "99999999999999999999" << 7;
        QTest::addRow("hex overflow") << "0xFFFFFFFFFFFFFFFFFF" << 7;
        QTest::addRow("plus sign") << "+3" << 7;
        QTest::addRow("minus alone") << "-" << 7;
        // A sign is accepted for decimal numbers alone, and there only a minus.
        QTest::addRow("minus hex") << "-0x0A" << 7;
        QTest::addRow("prefix alone") << "0x" << 7;
        QTest::addRow("dollar alone") << "$" << 7;
        QTest::addRow("bad hex digit") << "$1G" << 7;
        QTest::addRow("decimal point") << "1.5" << 7;
        // These four rows mark both ends of the decimal range: 2147483647 and -2147483648 are
        // read, while one step further on either side gives the fallback.
        QTest::addRow("largest 32-bit") << "2147483647" << INT_MAX;
        QTest::addRow("smallest 32-bit") << "-2147483648" << INT_MIN;
        QTest::addRow("decimal beyond 32 bits") << "2147483648" << 7;
        QTest::addRow("decimal below 32 bits") << "-2147483649" << 7;
        // Hex digits are taken as a 32-bit pattern and not as a magnitude: 0xFFFFFFFF becomes -1
        // and $80000000 the smallest int. A ninth significant digit no longer fits, so 0x100000000
        // gives the fallback.
        QTest::addRow("hex of 32 bits is negative") << "0xFFFFFFFF" << -1;
        QTest::addRow("hex sign bit") << "$80000000" << INT_MIN;
        QTest::addRow("hex beyond 32 bits") << "0x100000000" << 7;
    }
    void readInteger() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        writeBytes(path_, "[Information]\r\nBeforeDate=" + value.toUtf8() + "\r\n");
        IniFile ini(name_);
        QCOMPARE(ini.ReadInteger("Information", "BeforeDate", 7), expected);
        // A missing key and an unusable number lead to the same fallback, so a caller cannot tell
        // them apart by the result.
        QCOMPARE(ini.ReadInteger("Information", "Missing", 7), 7);
    }

    // A value counts as true when it is an integer other than zero, and text that is no integer
    // gives the fallback. The integer rows pass the opposite of what they expect as the fallback,
    // so ignoring the file cannot pass. The word "true" is not understood: with a fallback of
    // false it reads as false.
    void readBool_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::addRow("1") << "1" << false << true;
        QTest::addRow("0") << "0" << true << false;
        QTest::addRow("other integer") << "2" << false << true;
        QTest::addRow("negative") << "-1" << false << true;
        QTest::addRow("hex zero") << "0x0" << true << false;
        QTest::addRow("text, default true") << "ja" << true << true;
        QTest::addRow("text, default false") << "true" << false << false;
        QTest::addRow("empty") << "" << true << true;
    }
    void readBool() {
        QFETCH(QString, value);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        writeBytes(path_, "[Information]\r\nAutoCheck=" + value.toUtf8() + "\r\n");
        IniFile ini(name_);
        QCOMPARE(ini.ReadBool("Information", "AutoCheck", defaultValue), expected);
    }

    // The two list columns differ on purpose. keys holds the distinct names of the section's first
    // block, while lines goes through each block of that name in file order and repeats
    // duplicates. A keyless line beginning with a date appears in lines alone, under an empty key.
    void readSection_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("lines"); // every key line, as ReadSectionLines gives them
        QTest::addRow("file order") << QByteArray("[Once]\r\nRow3=a\r\nRow1=b\r\nRow2=c\r\n") << "once" << QStringList{"Row3", "Row1", "Row2"} << QStringList{"Row3=a", "Row1=b", "Row2=c"};
        QTest::addRow("keys with other names") << QByteArray("[Regular]\r\nEintrag=01.05.,Maifeier\r\n Row7 = x\r\n") << "Regular" << QStringList{"Eintrag", "Row7"} << QStringList{"Eintrag=01.05.,Maifeier", "Row7=x"};
        QTest::addRow("garbage and comments skipped") << QByteArray("[A]\r\n;c=1\r\njunk\r\n\r\nk=1\r\n") << "A" << QStringList{"k"} << QStringList{"k=1"};
        // K=3 repeats k in other case: it adds no name, but its line is listed, still in its own
        // spelling.
        QTest::addRow("duplicate key listed once") << QByteArray("[A]\r\nk=1\r\nj=2\r\nK=3\r\n") << "A" << QStringList{"k", "j"} << QStringList{"k=1", "j=2", "K=3"};
        // j stands only in the second [a] block, so it is absent from the names but present among
        // the lines.
        QTest::addRow("first of duplicate sections") << QByteArray("[A]\r\nk=1\r\n[B]\r\nx=0\r\n[a]\r\nj=2\r\nk=4\r\n") << "A" << QStringList{"k"} << QStringList{"k=1", "j=2", "k=4"};
        QTest::addRow("missing section") << QByteArray("[A]\r\nk=1\r\n") << "B" << QStringList{} << QStringList{};
        QTest::addRow("empty section") << QByteArray("[A]\r\n[B]\r\nk=1\r\n") << "A" << QStringList{} << QStringList{};
        // The values are trimmed and unquoted as for ReadString, and the unmatched pair "y' is
        // left alone.
        QTest::addRow("quoted and padded values") << QByteArray("[A]\r\nk = \"v 1\" \r\nj='x'\r\ni=\"y'\r\n") << "a" << QStringList{"k", "j", "i"} << QStringList{"k=v 1", "j=x", "i=\"y'"};
        // Key names carry no meaning in the lists: a line written without one is an appointment.
        QTest::addRow("lines without a key that begin with a date") << QByteArray( "[Regular]\r\n; Geburtstage der Familie\r\n\t15.08.,Oma \r\nRow1=01.01.,a\r\n" ";Row3=01.04.,Tante\r\n#02.02.,b\r\n\r\n 5 . 3 . 2030 , Zahnarzt\r\n24.12\r\n31.02.,falsch\r\n" "1.2.3.4,x\r\nGeburtstag 15.08.,x\r\n,15.08.,x\r\n123.4.,x\r\n[Information]\r\n") << "Regular" << QStringList{"Row1"} << QStringList{"=15.08.,Oma", "Row1=01.01.,a", "=5 . 3 . 2030 , Zahnarzt", "=24.12", "=31.02.,falsch"};
        // clang-format on
    }
    void readSection() {
        QFETCH(QByteArray, file);
        QFETCH(QString, section);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, lines);
        writeBytes(path_, file);
        IniFile ini(name_);
        QStringList got;
        for (const std::string& key : ini.ReadSection(s(section)))
            got << q(key);
        QCOMPARE(got, keys);
        QStringList gotLines;
        for (const auto& [key, value] : ini.ReadSectionLines(s(section)))
            gotLines << q(key + "=" + value);
        QCOMPARE(gotLines, lines);
    }

    // A header is enough for a section to exist, even with no lines below it, and its name is
    // matched without regard to case or blanks inside the brackets.
    void sectionExists() {
        writeBytes(path_, "[Regular]\r\n[ Once ]\r\n");
        IniFile ini(name_);
        QVERIFY(ini.SectionExists("regular"));
        QVERIFY(ini.SectionExists("ONCE"));
        QVERIFY(!ini.SectionExists("Information"));
    }

    // Each row gives the file before, the operations in the notation of apply, and the exact bytes
    // after one commit. Comparing whole files shows what was disturbed beside the line that was
    // meant.
    void writtenBytes_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QByteArray>("after");
        QTest::addRow("first write creates the file") << QByteArray("<missing>") << QStringList{"W|Regular|Row1|24.12.,Heiligabend"} << QByteArray("[Regular]\r\nRow1=24.12.,Heiligabend\r\n");
        // The key keeps the spelling K found in the file although the caller wrote k. The blanks
        // around the old line go, and the comment and the junk line stay as they were.
        QTest::addRow("replaced in place, other lines kept") << QByteArray("; Termine\r\n[A]\r\nx=1\r\n  K = old \r\njunk\r\ny=2\r\n") << QStringList{"W|a|k|new"} << QByteArray("; Termine\r\n[A]\r\nx=1\r\nK=new\r\njunk\r\ny=2\r\n");
        // The new line goes below the last line with content, ahead of the blank line, so the gap
        // before the next header is kept.
        QTest::addRow("new key at the end of its section") << QByteArray("[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n") << QStringList{"W|A|z|3"} << QByteArray("[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n");
        // The last line has no break and gets one before the header is appended. The second write
        // then finds the section that the first one added.
        QTest::addRow("new section at the end of the file") << QByteArray("[A]\r\nx=1") << QStringList{"W|B|y|2", "W|B|z|3"} << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\nz=3\r\n");
        // A section reaches to the next header, so erasing it takes its comment and blank line
        // along. This differs from deleting or replacing rows, which spares both.
        QTest::addRow("section erased with all its lines") << QByteArray("[A]\r\nx=1\r\n[Once]\r\nRow1=a\r\n;c\r\n\r\n[B]\r\ny=2\r\n") << QStringList{"E|once"} << QByteArray("[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
        QTest::addRow("duplicate sections all erased") << QByteArray("[Once]\r\nRow1=a\r\n[B]\r\n[ONCE]\r\nRow1=old\r\n") << QStringList{"E|Once", "W|Once|Row1|b"} << QByteArray("[B]\r\n[Once]\r\nRow1=b\r\n");
        // Erasing drops the section's place, so the write that follows appends it behind
        // [Information], whose own keys are changed where they are.
        QTest::addRow("erase and rewrite moves the section to the end") << QByteArray("[Regular]\r\nRow1=a\r\n[Information]\r\nBeforeDate=4\r\n") << QStringList{"E|Regular", "W|Regular|Row1|b", "I|Information|BeforeDate|14", "B|Information|AutoCheck|1"} << QByteArray("[Information]\r\nBeforeDate=14\r\nAutoCheck=1\r\n[Regular]\r\nRow1=b\r\n");
        QTest::addRow("erasing a missing section changes nothing") << QByteArray("[A]\r\nx=1\r\n") << QStringList{"E|B"} << QByteArray("[A]\r\nx=1\r\n");
        // A commit that writes gives the whole file CR LF breaks, untouched lines included.
        QTest::addRow("LF and CR lines come out as CR LF") << QByteArray("[A]\nx=1\ry=2\n") << QStringList{"W|A|x|3"} << QByteArray("[A]\r\nx=3\r\ny=2\r\n");
        // CR CR LF is read as a lone CR followed by CR LF, and LF CR as two single breaks, so each
        // makes one empty line. Reading such a sequence as one break would lose that line.
        QTest::addRow("empty lines of CR CR LF and LF CR kept, last line without break") << QByteArray("[A]\r\r\nx=1\n\ry=2") << QStringList{"W|A|y|3"} << QByteArray("[A]\r\n\r\nx=1\r\n\r\ny=3\r\n");
        // A key above the first header belongs to no section, so it is not the k of A and must not
        // be overwritten.
        QTest::addRow("lines before the first section kept") << QByteArray("k=0\r\n") << QStringList{"W|A|k|1"} << QByteArray("k=0\r\n[A]\r\nk=1\r\n");
        QTest::addRow("first of duplicate keys replaced") << QByteArray("[A]\r\nk=1\r\nk=2\r\n") << QStringList{"W|A|K|3"} << QByteArray("[A]\r\nk=3\r\nk=2\r\n");
        // Names are trimmed before they are written, but the blanks of the value are kept in the
        // file: "  v " gives "k=  v ".
        QTest::addRow("names written without surrounding blanks") << QByteArray("") << QStringList{"W| A | k |  v "} << QByteArray("[A]\r\nk=  v \r\n");
        // Both deletions ignore the case of section and key. Row2 keeps its name and is not
        // renumbered to fill the gap.
        QTest::addRow("deleted lines leave the others with their names and places") << QByteArray("[Once]\r\nRow1=01.01.2000,a\r\nRow2=01.01.2030,b\r\nRow3=02.01.2000,c\r\n[X]\r\nk=1\r\n") << QStringList{"D|Once|Row1|01.01.2000,a", "D|once|ROW3|02.01.2000,c"} << QByteArray("[Once]\r\nRow2=01.01.2030,b\r\n[X]\r\nk=1\r\n");
        // The value to delete is compared in the form a read returns, without quotes, so a matches
        // "a" in the file. With its last row gone and nothing else below it, the header goes too.
        QTest::addRow("last line deleted takes a block of nothing but rows") << QByteArray("[Once]\r\nRow1=\"a\"\r\n[B]\r\ny=2\r\n") << QStringList{"D|Once|Row1|a"} << QByteArray("[B]\r\ny=2\r\n");
        QTest::addRow("last line deleted leaves the block with its comment and blank line") << QByteArray("[Once]\r\nRow1=\"a\"\r\n;c\r\n\r\n[B]\r\ny=2\r\n") << QStringList{"D|Once|Row1|a"} << QByteArray("[Once]\r\n;c\r\n\r\n[B]\r\ny=2\r\n");
        QTest::addRow("last line of a second block deleted, its comment stays") << QByteArray("[Once]\r\nRow1=a\r\n[B]\r\n[ONCE]\r\n; zweiter Block\r\nRow1=b\r\n") << QStringList{"D|Once|Row1|b"} << QByteArray("[Once]\r\nRow1=a\r\n[B]\r\n[ONCE]\r\n; zweiter Block\r\n");
        // An empty key matches lines written without one, again by the trimmed value. The
        // switched-off ;Row2 line holds the same text but is a comment and stays.
        QTest::addRow("a line without a key deleted, the lines around it stay") << QByteArray("[Once]\r\n; Termine\r\n 01.01.2000,alt \r\nRow1=01.01.2030,b\r\n;Row2=01.01.2000,alt\r\n") << QStringList{"D|Once||01.01.2000,alt"} << QByteArray("[Once]\r\n; Termine\r\nRow1=01.01.2030,b\r\n;Row2=01.01.2000,alt\r\n");
        QTest::addRow("a comment and a line with another value are no match for a line without a key") << QByteArray("[Once]\r\n;01.01.2000,alt\r\n01.01.2000,alte\r\n") << QStringList{"D|Once||01.01.2000,alt"} << QByteArray("[Once]\r\n;01.01.2000,alt\r\n01.01.2000,alte\r\n");
        // New rows take the places of the old ones in order, whatever stands between them, so a
        // comment keeps its position relative to the rows around it.
        QTest::addRow("rows replaced in place, comments, switched-off and blank lines stay") << QByteArray("[Regular]\r\n; Geburtstage der Familie\r\nRow1=01.01.,a\r\n;Row3=01.04.,Tante\r\n\r\n" "Row2=02.02.,b\r\n[Information]\r\nBeforeDate=4\r\n") << QStringList{"R|Regular|Row1=03.03.,c|Row2=04.04.,d"} << QByteArray("[Regular]\r\n; Geburtstage der Familie\r\nRow1=03.03.,c\r\n;Row3=01.04.,Tante\r\n\r\n" "Row2=04.04.,d\r\n[Information]\r\nBeforeDate=4\r\n");
        QTest::addRow("rows left over go, the comment stays") << QByteArray("[Once]\r\nRow1=a\r\n; Notiz\r\nRow2=b\r\nRow3=c\r\n") << QStringList{"R|Once|Row1=x"} << QByteArray("[Once]\r\nRow1=x\r\n; Notiz\r\n");
        // Rows beyond the number of old ones are added directly below the last old row and not at
        // the end of the section, which would put them behind the blank line.
        QTest::addRow("more rows follow the last row, before the blank line") << QByteArray("[Regular]\r\n; Kopf\r\nRow1=a\r\n\r\n[B]\r\n") << QStringList{"R|Regular|Row1=x|Row2=y|Row3=z"} << QByteArray("[Regular]\r\n; Kopf\r\nRow1=x\r\nRow2=y\r\nRow3=z\r\n\r\n[B]\r\n");
        QTest::addRow("rows into a section of comments only follow them") << QByteArray("[Regular]\r\n; leer\r\n\r\n[B]\r\nk=1\r\n") << QStringList{"R|Regular|Row1=x"} << QByteArray("[Regular]\r\n; leer\r\nRow1=x\r\n\r\n[B]\r\nk=1\r\n");
        // The old rows of both blocks form one sequence: x takes the place in the first block, y
        // and z the two in the second. The surplus fourth row follows the last place used, so it
        // lands in the second block.
        QTest::addRow("rows over several blocks keep their places") << QByteArray("[Once]\r\nRow1=a\r\n;c\r\n[B]\r\n[ONCE]\r\nRow1=b\r\nRow5=c\r\n") << QStringList{"R|Once|Row1=x|Row2=y|Row3=z|Row4=w"} << QByteArray("[Once]\r\nRow1=x\r\n;c\r\n[B]\r\n[ONCE]\r\nRow2=y\r\nRow3=z\r\nRow4=w\r\n");
        // One new row meets three old ones. The first block takes it, the second loses its sole
        // row and disappears with its header, and the third loses its row but is held by its
        // comment.
        QTest::addRow("a block whose rows all went goes, one with a comment stays") << QByteArray("[Once]\r\n;eins\r\nRow1=a\r\n[B]\r\nk=1\r\n[once]\r\nRow1=b\r\n[C]\r\n[ONCE]\r\n;drei\r\n" "Row1=c\r\n") << QStringList{"R|Once|Row1=x"} << QByteArray("[Once]\r\n;eins\r\nRow1=x\r\n[B]\r\nk=1\r\n[C]\r\n[ONCE]\r\n;drei\r\n");
        QTest::addRow("an appointment without a key is a row, written back with one in its place") << QByteArray("[Regular]\r\n;c\r\n  15.08.,Oma\r\nRow1=01.01.,a\r\n") << QStringList{"R|Regular|Row1=15.08.,Oma|Row2=01.01.,a"} << QByteArray("[Regular]\r\n;c\r\nRow1=15.08.,Oma\r\nRow2=01.01.,a\r\n");
        QTest::addRow("no rows: the rows go, the comment stays") << QByteArray("[Once]\r\n;c\r\nRow1=a\r\n") << QStringList{"R|Once"} << QByteArray("[Once]\r\n;c\r\n");
        // With no comment or blank line to preserve, both blocks are dropped and the rows go to
        // the end of the file. The keyless date line counts as a row here and does not hold the
        // block in place.
        QTest::addRow("a section of nothing but rows is written anew at the end, as erased and written") << QByteArray( "[Regular]\r\nRow1=a\r\n15.08.,Oma\r\n[Information]\r\nBeforeDate=4\r\n[regular]\r\nRow1=b\r\n") << QStringList{"R|Regular|Row1=x|Row2=y"} << QByteArray("[Information]\r\nBeforeDate=4\r\n[Regular]\r\nRow1=x\r\nRow2=y\r\n");
        QTest::addRow("rows into a missing section at the end of the file") << QByteArray("[A]\r\nk=1\r\n") << QStringList{"R| Regular |Row1=x|Row2=y=z"} << QByteArray("[A]\r\nk=1\r\n[Regular]\r\nRow1=x\r\nRow2=y=z\r\n");
        // One DeleteLine removes one matching line, so of two equal ones the other remains. The
        // search passes the first block, where Row1 has a different value.
        QTest::addRow("one of two equal lines deleted, in a second block") << QByteArray("[Once]\r\nRow1=a\r\n[B]\r\n[ONCE]\r\nRow1=b\r\nRow1=b\r\n") << QStringList{"D|Once|row1|b"} << QByteArray("[Once]\r\nRow1=a\r\n[B]\r\n[ONCE]\r\nRow1=b\r\n");
        // Key and value both have to match. That protects a line that was edited after the caller
        // read it.
        QTest::addRow("a line with another value is kept") << QByteArray("[Once]\r\nRow1=a\r\n") << QStringList{"D|Once|Row1|b", "D|Once|Row2|a"} << QByteArray("[Once]\r\nRow1=a\r\n");
        QTest::addRow("UTF-16: erased, replaced, deleted and added, the other lines kept byte for byte") << utf16("; Grüße\r\n[Regular]\r\nRow1=24.12.,Weihnachten\r\n[Once]\r\nRow1=01.01.2000,alt\r\n" "Row2=01.01.2030,neu\r\n[Information]\r\nBeforeDate=4\r\n") << QStringList{"E|Regular", "D|Once|Row1|01.01.2000,alt", "W|Information|BeforeDate|7", "W|Information|AutoCheck|1"} << utf16("; Grüße\r\n[Once]\r\nRow2=01.01.2030,neu\r\n[Information]\r\nBeforeDate=7\r\n" "AutoCheck=1\r\n");
        QTest::addRow("negative integer and false") << QByteArray("") << QStringList{"I|A|i|-5", "B|A|b|0"} << QByteArray("[A]\r\ni=-5\r\nb=0\r\n");
        // clang-format on
    }
    void writtenBytes() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, operations);
        QFETCH(QByteArray, after);
        if (before != "<missing>")
            writeBytes(path_, before);
        {
            // The object is destroyed before the file is read back, so the comparison also covers
            // whatever its destructor might do.
            IniFile ini(name_);
            apply(ini, operations);
            ini.UpdateFile();
        }
        QCOMPARE(readBytes(path_), after);
        // A successful commit must leave no temporary file behind, whichever operations led to it.
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    // Erasing the sole section and writing the same line again gives a document with the bytes
    // already on disk. The commit has to notice this by comparing bytes, since changes were in
    // fact pending.
    void sameBytesNotRewritten() {
        writeBytes(path_, "[Once]\r\nRow1=15.03.2030,Zahnarzt\r\n");
        struct stat before {};
        QCOMPARE(stat(name_.c_str(), &before), 0);
        IniFile ini(name_);
        ini.EraseSection("Once");
        ini.WriteString("Once", "Row1", "15.03.2030,Zahnarzt");
        ini.UpdateFile();
        struct stat after {};
        QCOMPARE(stat(name_.c_str(), &after), 0);
        // A save puts a new file in place of the old one, which would give another inode number.
        // The same number shows that the file was left alone.
        QCOMPARE(after.st_ino, before.st_ino);
    }

    // Pending changes show up in reads through the same object at once, while the disk keeps the
    // old bytes until UpdateFile.
    void readsSeeOwnChangesBeforeCommit() {
        writeBytes(path_, "[A]\r\nk=1\r\n");
        IniFile ini(name_);
        ini.WriteString("A", "k", "2");
        ini.WriteString("A", "j", "3");
        QCOMPARE(ini.ReadString("A", "k", ""), std::string("2"));
        // The list has the new key behind the existing one, in the order in which the file would
        // be written.
        QCOMPARE(ini.ReadSection("A"), (std::vector<std::string>{"k", "j"}));
        ini.EraseSection("A");
        QVERIFY(!ini.SectionExists("A"));
        // Three operations are pending at this point and none may have touched the file.
        QCOMPARE(readBytes(path_), QByteArray("[A]\r\nk=1\r\n"));
    }

    // Covers three ways of not writing: an object destroyed with changes pending, a commit without
    // changes, and a commit without changes on a missing file.
    void noCommitLeavesFileUntouched() {
        // The file uses LF breaks on purpose. Any rewrite would turn them into CR LF, so even a
        // save with the same content would show.
        writeBytes(path_, "[A]\nk=1\n");
        {
            IniFile ini(name_);
            ini.WriteString("A", "k", "2");
            ini.EraseSection("A");
        }
        QCOMPARE(readBytes(path_), QByteArray("[A]\nk=1\n"));
        IniFile unchanged(name_);
        unchanged.ReadSection("A");
        unchanged.UpdateFile();
        QCOMPARE(readBytes(path_), QByteArray("[A]\nk=1\n"));
        QFile::remove(path_);
        // With nothing to write, a commit must not leave an empty file where there was none.
        IniFile nothing(name_);
        nothing.UpdateFile();
        QVERIFY(!QFile::exists(path_));
    }

    // The value is 5015 bytes long: 11 for the date and comma, 5000 for the filler and 4 for
    // "Ende". The word at the end would be lost first if reading or writing went through a fixed
    // buffer.
    void longValueKeptWhole() {
        QByteArray value = "01.01.2030," + QByteArray(5000, 'x') + "Ende";
        writeBytes(path_, "[Once]\r\nRow1=" + value + "\r\n");
        IniFile ini(name_);
        QCOMPARE(ini.ReadString("Once", "Row1", " ").size(), std::size_t(value.size()));
        ini.WriteString("Once", "Row2", value.toStdString());
        ini.UpdateFile();
        // A new object has to take the value from disk, where ini could answer from its memory.
        IniFile again(name_);
        QCOMPARE(q(again.ReadString("Once", "Row2", " ")), QString::fromLatin1(value));
    }

    // 20000 rows put the name list and single lookups under load. A lookup that searched too
    // slowly would show in the run time, and a limit on the number of keys in the count.
    void manyKeysAllSeen() {
        const int count = 20000;
        QByteArray file = "[Regular]\r\n";
        for (int i = 1; i <= count; ++i)
            file += "Row" + QByteArray::number(i) + "=01.01.,Eintrag " + QByteArray::number(i) + "\r\n";
        writeBytes(path_, file);
        IniFile ini(name_);
        std::vector<std::string> keys = ini.ReadSection("Regular");
        QCOMPARE(keys.size(), std::size_t(count));
        for (int i = 1; i <= count; ++i) {
            std::string key = "Row" + std::to_string(i);
            std::string value = ini.ReadString("Regular", key, "");
            // Checks position and value together and reports the first wrong key, in place of
            // 40000 separate comparisons. Row i has to stand at index i - 1, since names come in
            // file order.
            if (keys[std::size_t(i - 1)] != key || value != "01.01.,Eintrag " + std::to_string(i))
                QFAIL(qPrintable("key " + q(key)));
        }
    }

    void largeAndRandomInput_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        // 65536 bytes from a generator with a fixed start value: they look arbitrary but are the
        // same in each run, so a failure can be repeated.
        QByteArray random(1 << 16, '\0');
        quint32 state = 12345;
        for (char& c : random) {
            // The unsigned type makes the multiplication wrap modulo 2^32, which the generator
            // relies on. The top byte is used because the low bits of such a sequence repeat after
            // short periods.
            state = state * 1103515245u + 12345u;
            c = char(state >> 24);
        }
        QTest::addRow("random bytes") << random;
        QTest::addRow("NUL bytes only") << QByteArray(4096, '\0');
        QTest::addRow("10 MB single line") << "[A]\r\nk=" + QByteArray(10 << 20, 'x');
        QTest::addRow("brackets and equals signs") << QByteArray(1000, '[') + QByteArray(1000, '=') + QByteArray(1000, ']');
        // clang-format on
    }
    void largeAndRandomInput() {
        QFETCH(QByteArray, file);
        writeBytes(path_, file);
        IniFile ini(name_);
        // The results do not matter here: whatever keys the input seems to hold, listing and
        // reading them has to finish.
        for (const char* section : {"A", "Regular", "Once"})
            for (const std::string& key : ini.ReadSection(section))
                ini.ReadString(section, key, " ");
        // Input like this must still take a normal entry, which has to be readable after the
        // commit.
        ini.WriteString("Once", "Row1", "01.01.2030,neu");
        ini.UpdateFile();
        IniFile again(name_);
        QCOMPARE(again.ReadString("Once", "Row1", ""), std::string("01.01.2030,neu"));
        // Applies to the 10 MB row. The value is the file without the 7 bytes of "[A]", CR LF and
        // "k=", so the line came through the save at full length.
        if (file.startsWith("[A]"))
            QCOMPARE(again.ReadString("A", "k", "").size(), std::size_t(file.size() - 7));
    }

    // value is what k reads as, and written is the file after z=1 was added. The commit encodes
    // the whole document again, so written shows which encoding was recognised and whether the
    // mark at the start was kept.
    void encodings_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("written");
        QTest::addRow("Windows-1252") << QByteArray("[A]\r\nk=J\xFCrgen \xDF \x80\r\n") << "Jürgen ß €" << QByteArray("[A]\r\nk=J\xFCrgen \xDF \x80\r\nz=1\r\n");
        QTest::addRow("UTF-8 without BOM stays so") << QByteArray("[A]\nk=J\xC3\xBCrgen\n") << "Jürgen" << QByteArray("[A]\r\nk=J\xC3\xBCrgen\r\nz=1\r\n");
        QTest::addRow("UTF-8 with BOM stays so") << QByteArray("\xEF\xBB\xBF[A]\nk=J\xC3\xBCrgen\n") << "Jürgen" << QByteArray("\xEF\xBB\xBF[A]\r\nk=J\xC3\xBCrgen\r\nz=1\r\n");
        QTest::addRow("ASCII with BOM keeps it") << QByteArray("\xEF\xBB\xBF[A]\r\nk=x\r\n") << "x" << QByteArray("\xEF\xBB\xBF[A]\r\nk=x\r\nz=1\r\n");
        QTest::addRow("UTF-8 outside Windows-1252") << QByteArray("[A]\r\nk=\xC5\x81\xC3\xB3" "d\xC5\xBA\r\n") << "Łódź" << QByteArray("[A]\r\nk=\xC5\x81\xC3\xB3" "d\xC5\xBA\r\nz=1\r\n");
        // C3 BC is a proper UTF-8 ü and the single FC is not valid UTF-8. The file is still read
        // as UTF-8, with the stray byte taken as the Windows-1252 ü, and both come out as C3 BC.
        QTest::addRow("UTF-8 with a stray Windows-1252 byte is UTF-8") << QByteArray("[A]\r\nk=\xC3\xBC\xFC\r\n") << "üü" << QByteArray("[A]\r\nk=\xC3\xBC\xC3\xBC\r\nz=1\r\n");
        QTest::addRow("a name added in Windows-1252 to a UTF-8 file") << QByteArray("[A]\r\nk=Frau M\xC3\xBCller, J\xF6rg \x80\r\n") << "Frau Müller, Jörg €" << QByteArray("[A]\r\nk=Frau M\xC3\xBCller, J\xC3\xB6rg \xE2\x82\xAC\r\nz=1\r\n");
        QTest::addRow("UTF-8 with BOM and a stray byte keeps its BOM") << QByteArray("\xEF\xBB\xBF[A]\r\nk=M\xC3\xBCller J\xF6rg\r\n") << "Müller Jörg" << QByteArray("\xEF\xBB\xBF[A]\r\nk=M\xC3\xBCller J\xC3\xB6rg\r\nz=1\r\n");
        // Five Cyrillic letters of two bytes each stand against one stray byte, which is enough to
        // keep the file UTF-8.
        QTest::addRow("more Cyrillic letters than stray bytes is UTF-8") << QByteArray("[A]\r\nk=\xD0\x98\xD1\x80\xD0\xB8\xD0\xBD\xD0\xB0 M\xFCller\r\n") << "Ирина Müller" << QByteArray("[A]\r\nk=\xD0\x98\xD1\x80\xD0\xB8\xD0\xBD\xD0\xB0 M\xC3\xBCller\r\nz=1\r\n");
        // "ß“" happens to be well-formed UTF-8 (U+07D3), but the "ü" beside it is not.
        QTest::addRow("Windows-1252 with a pair that looks like UTF-8") << QByteArray("[A]\r\nk=Gr\xFC\xDF\x93\r\n") << "Grüß“" << QByteArray("[A]\r\nk=Gr\xFC\xDF\x93\r\nz=1\r\n");
        // The blanks around the value in section B must come back as well: lines that were not
        // changed are written as they were and not in their trimmed form.
        QTest::addRow("UTF-16 LE") << utf16("[A]\r\nk=Jürgen ß €\r\n[B]\r\nm= Łódź \r\n") << "Jürgen ß €" << utf16("[A]\r\nk=Jürgen ß €\r\nz=1\r\n[B]\r\nm= Łódź \r\n");
        QTest::addRow("UTF-16 BE") << utf16("[A]\r\nk=Jürgen ß €\r\n[B]\r\nm= Łódź \r\n", true) << "Jürgen ß €" << utf16("[A]\r\nk=Jürgen ß €\r\nz=1\r\n[B]\r\nm= Łódź \r\n", true);
        QTest::addRow("UTF-16 LE with LF lines and a character beyond U+FFFF") << utf16("[A]\nk=Noten 𝄞\n") << "Noten 𝄞" << utf16("[A]\r\nk=Noten 𝄞\r\nz=1\r\n");
        const QString zeroWidthNoBreakSpace(QChar(0xFEFF));
        // Behind the byte-order mark the text itself begins with U+FEFF, so its first line does
        // not start with a bracket and is no header. k is not found, and the write appends a
        // second [A]. The character must stay in place and not be dropped as another mark.
        QTest::addRow("UTF-16 BE holding a text that begins with U+FEFF") << utf16(zeroWidthNoBreakSpace + "[A]\r\nk=x\r\n", true) << "" << utf16(zeroWidthNoBreakSpace + "[A]\r\nk=x\r\n[A]\r\nz=1\r\n", true);
        QTest::addRow("UTF-8 letters after long ASCII runs") << QByteArray("[A]\r\nk=0123456789abcdef\xC3\xBC" "0123456789\xC3\xA4\n") << "0123456789abcdefü0123456789ä" << QByteArray("[A]\r\nk=0123456789abcdef\xC3\xBC" "0123456789\xC3\xA4\r\nz=1\r\n");
        // Windows-1252 assigns nothing to these five bytes. They are read as the control
        // characters of the same number, which lets them be written back unchanged.
        QTest::addRow("undefined Windows-1252 bytes") << QByteArray("[A]\r\nk=\x81\x8D\x8F\x90\x9D\r\n") << QString::fromUtf8("\u0081\u008D\u008F\u0090\u009D") << QByteArray("[A]\r\nk=\x81\x8D\x8F\x90\x9D\r\nz=1\r\n");
        // clang-format on
    }
    void encodings() {
        QFETCH(QByteArray, file);
        QFETCH(QString, value);
        QFETCH(QByteArray, written);
        writeBytes(path_, file);
        IniFile ini(name_);
        QCOMPARE(q(ini.ReadString("A", "k", "")), value);
        // Adding an unrelated key forces a save. Without a change the commit would leave the old
        // bytes in place and prove nothing about encoding.
        ini.WriteString("A", "z", "1");
        ini.UpdateFile();
        QCOMPARE(readBytes(path_), written);
    }

    // Bytes that begin as UTF-16 without a mark would be refused by the next read.
    void textThatLooksLikeUtf16WithoutMarkReadsBack() {
        // The length is given because the name holds NULs. As single bytes the file would begin 5B
        // 00 41 00 42 5D, which has the pattern of UTF-16 text.
        const std::string section("\0A\0B", 4);
        {
            IniFile ini(name_);
            ini.WriteString(section, "k", "x");
            ini.UpdateFile();
        }
        // Reading through a new object proves that the file is accepted again, which the writing
        // object could not show from memory.
        IniFile again(name_);
        QCOMPARE(again.ReadString(section, "k", ""), std::string("x"));
    }

    // An ASCII file might be either: it stays what the program has always written.
    void asciiFileTakesAnUmlautAsWindows1252() {
        // In pure ASCII both encodings give the same bytes, so the first umlaut decides: ü is
        // written as the single byte FC.
        writeBytes(path_, "[A]\r\nk=x\r\n");
        IniFile ini(name_);
        ini.WriteString("A", "j", "Müller");
        ini.UpdateFile();
        QCOMPARE(readBytes(path_), QByteArray("[A]\r\nk=x\r\nj=M\xFCller\r\n"));
    }

    void characterOutsideWindows1252WrittenAsUtf8() {
        writeBytes(path_, "[A]\r\nk=J\xFCrgen\r\n");
        IniFile ini(name_);
        ini.WriteString("A", "j", "Pfeil → hier");
        ini.UpdateFile();
        // One character without a Windows-1252 code moves the whole file to UTF-8: the ü of the
        // untouched line changes from FC to C3 BC, and a mark at the start names the new encoding.
        QCOMPARE(readBytes(path_), QByteArray("\xEF\xBB\xBF[A]\r\nk=J\xC3\xBCrgen\r\nj=Pfeil \xE2\x86\x92 hier\r\n"));
        IniFile again(name_);
        QCOMPARE(again.ReadString("A", "j", ""), std::string("Pfeil → hier"));
    }

    // Windows-1252 bytes of such text would read back as UTF-8, that is as other text.
    void textLookingLikeUtf8InWindows1252KeptAsWritten_data() {
        // In Windows-1252 the first text is the bytes C3 A4, which are also UTF-8 for ä, and the
        // second begins with EF BB BF, the UTF-8 mark itself. Both would be misread if written
        // that way.
        QTest::addColumn<QString>("value");
        QTest::addRow("mojibake") << "Ã¤";
        QTest::addRow("byte-order mark characters") << "ï»¿x";
    }
    void textLookingLikeUtf8InWindows1252KeptAsWritten() {
        QFETCH(QString, value);
        IniFile ini(name_);
        ini.WriteString("A", "k", s(value));
        ini.UpdateFile();
        // The mark settles the encoding for the next read. It has to be the first thing in the
        // file, directly before the header.
        QVERIFY(readBytes(path_).startsWith("\xEF\xBB\xBF[A]"));
        IniFile again(name_);
        QCOMPARE(q(again.ReadString("A", "k", "")), value);
    }

    // The line holds the byte values 1 to 255 except CR and LF, which would end it, so 253 in all.
    // Adding a key makes the commit decode and encode them, and each must return as the same byte.
    void everyByteRoundTrips() {
        QByteArray line = "k=";
        for (int b = 1; b < 256; ++b)
            if (b != '\r' && b != '\n')
                line += char(b);
        QByteArray file = "[A]\r\n" + line + "\r\n";
        writeBytes(path_, file);
        IniFile ini(name_);
        ini.WriteString("A", "z", "1");
        ini.UpdateFile();
        QCOMPARE(readBytes(path_), file + "z=1\r\n");
    }

    // These names and values would alter the structure of the file: a line break starts a new
    // line, "]" ends a header early, "=" in a key moves the split, and a leading "[" or ";" turns
    // the entry into a header or a comment.
    void refusedNamesAndValues_data() {
        // clang-format off
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addRow("section with LF") << "A\nB" << "k" << "v";
        QTest::addRow("section with CR") << "A\rB" << "k" << "v";
        QTest::addRow("section with bracket") << "A]B" << "k" << "v";
        QTest::addRow("key with LF") << "A" << "k\nj" << "v";
        QTest::addRow("key with CR") << "A" << "k\r" << "v";
        QTest::addRow("key with equals sign") << "A" << "k=j" << "v";
        QTest::addRow("key with leading bracket") << "A" << "[k" << "v";
        // The blank in front does not help, since names are trimmed and the semicolon would come
        // first in the line.
        QTest::addRow("key with leading semicolon") << "A" << " ;k" << "v";
        QTest::addRow("empty key") << "A" << "" << "v";
        QTest::addRow("blank key") << "A" << "  " << "v";
        QTest::addRow("value with LF") << "A" << "k" << "01.01.,Zeile\nZeile";
        QTest::addRow("value with CR") << "A" << "k" << "01.01.,Zeile\r";
        // clang-format on
    }
    void refusedNamesAndValues() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QByteArray before = "[A]\r\nk=old\r\n";
        writeBytes(path_, before);
        IniFile ini(name_);
        try {
            ini.WriteString(s(section), s(key), s(value));
            QFAIL("no exception");
        } catch (const EIniFileException&) {
            // EIniFileException stands for trouble with the file. A bad argument must come as a
            // different exception, so that a caller does not report a disk problem.
            QFAIL("refusal reported as a write failure");
        } catch (const Exception& e) {
            // The message has to say something, so more than ten characters are asked for, without
            // fixing the wording.
            QVERIFY(std::string(e.what()).size() > 10);
        }
        // A refused call must leave the document as it was, with no half-made key or section in
        // it.
        QCOMPARE(ini.ReadSection("A"), std::vector<std::string>{"k"});
        QCOMPARE(ini.ReadString("A", "k", ""), std::string("old"));
        // The object stays usable: a proper change still commits, and nothing of the refused one
        // reaches the file.
        ini.WriteString("B", "j", "ok");
        ini.UpdateFile();
        QCOMPARE(readBytes(path_), before + "[B]\r\nj=ok\r\n");
    }

    void refusedSectionErase() {
        writeBytes(path_, "[A]\r\nk=1\r\n");
        IniFile ini(name_);
        // The name would close one header and open another. EraseSection applies the same rule as
        // the writes and refuses it before section A is touched.
        QVERIFY_THROWS_EXCEPTION(Exception, ini.EraseSection("A]\r\n[B"));
        QVERIFY(ini.SectionExists("A"));
    }

    void failedWrite_data() {
        QTest::addColumn<QString>("fault");
        QTest::addRow("plain file in place of the folder") << "folder";
        QTest::addRow("file size limit") << "limit";
        QTest::addRow("data file is a folder") << "isdir";
    }
    void failedWrite() {
        QFETCH(QString, fault);
        QString path = path_;
        // The file is already larger than the 1000 bytes allowed in the "limit" case, so keeping
        // it whole cannot be the result of a shortened rewrite.
        QByteArray before = "[Regular]\r\nRow1=24.12.,Heiligabend\r\n" + QByteArray(2000, ';') + "\r\n";
        // One part of the path is a plain file, so nothing can exist below it. The failure is
        // expected at the write, unlike the "isdir" case, where reading already fails.
        if (fault == "folder") {
            writeBytes(dir_.filePath("plain"), "not a folder");
            path = dir_.filePath("plain/ZAVTerm.ini");
        } else if (fault == "isdir") {
            QVERIFY(QDir(dir_.path()).mkpath("ZAVTerm.ini"));
        } else {
            writeBytes(path, before);
        }
        std::string name = s(path);
        // The limits are lowered in a child because an ordinary process cannot raise a hard limit
        // again, and the parent still has its log and later files to write.
        int result = inChild([&] {
            // By default this signal kills the process. Ignored, it makes the write that crosses
            // the limit return an error, which the store then has to report.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{1000, 1000};
            if (fault == "limit" && setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 9;
            try {
                IniFile ini(name);
                // 3000 bytes exceed the limit by themselves, so a temporary file for this document
                // cannot be completed.
                ini.WriteString("Regular", "Row2", std::string(3000, 'x'));
                ini.UpdateFile();
                // Reaching this line means that a save went through which could not have worked.
                // Each outcome has its own code, so the number in the log tells which one
                // occurred.
                return 2;
            } catch (const EIniFileException& e) {
                // A folder in its place is a data file that cannot be read, found before any write.
                std::string expected = fault == "isdir" ? "Unable to read " + name + ": " + std::strerror(EISDIR)
                                                        : "Unable to write to " + name;
                // The whole message is compared, the file name and for a folder the system's
                // reason included.
                return std::string(e.what()) == expected ? 0 : 3;
            } catch (...) {
                // An exception leaving the body would unwind into the copy of the test framework
                // in the child, so anything unexpected is turned into a code as well.
                return 4;
            }
        });
        QCOMPARE(result, 0);
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
        // What stood at the place before must be unchanged: the old file, the folder, or the plain
        // file used as a folder.
        if (fault == "limit")
            QCOMPARE(readBytes(path), before);
        else if (fault == "isdir")
            QVERIFY(QFileInfo(path).isDir());
        else
            QCOMPARE(readBytes(dir_.filePath("plain")), QByteArray("not a folder"));
    }

    // A process killed while it writes the temporary file (here by the file-size signal at a
    // different byte in each round) leaves the old file whole, and the next save is not
    // disturbed by what it left behind.
    void killedWhileSavingLeavesOldFile() {
        QByteArray old = "[Information]\r\nBeforeDate=4\r\n";
        writeBytes(path_, old);
        std::string value(50000, 'x');
        const int rounds = 12;
        for (int round = 0; round < rounds; ++round) {
            // Spreads the limit over the length of the value: 1 byte in round 0, 4167 in round 1,
            // 45834 in round 11. The new file would be longer than 50000 bytes, so each round dies
            // partway.
            rlim_t killAt = rlim_t(round) * 50000 / rounds + 1;
            int result = inChild([&] {
                // The default action of this signal may write a core dump, which would only litter
                // the working folder.
                rlimit noCore{0, 0};
                setrlimit(RLIMIT_CORE, &noCore);
                // The default action is set explicitly, as an ignored signal would be inherited
                // and turn the kill into an ordinary write error. That is the opposite of what
                // failedWrite needs.
                std::signal(SIGXFSZ, SIG_DFL);
                rlimit limit{killAt, killAt};
                setrlimit(RLIMIT_FSIZE, &limit);
                IniFile ini(name_);
                ini.WriteString("Regular", "Row1", value);
                ini.UpdateFile();
                return 0;
            });
            // The child has to die by the signal. A 0 would mean that the save was complete before
            // the limit was met.
            QCOMPARE(result, 100 + SIGXFSZ);
            QCOMPARE(readBytes(path_), old);
        }
        // Shows that the kills did strike while a temporary file was being written. Without
        // leftovers the check at the end would prove nothing about cleaning up.
        QVERIFY(!tempFilesIn(dir_.path()).isEmpty());
        IniFile ini(name_);
        ini.WriteString("Regular", "Row1", "24.12.,Heiligabend");
        ini.UpdateFile();
        QCOMPARE(readBytes(path_), old + "[Regular]\r\nRow1=24.12.,Heiligabend\r\n");
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    void failedWriteKeepsChangesForRetry() {
        IniFile ini(name_);
        // The change is made while the file is merely missing. With the folder already in place,
        // this call would fail on reading and nothing would be pending.
        ini.WriteString("A", "k", "1");
        QVERIFY(QDir(dir_.path()).mkpath("ZAVTerm.ini"));
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.UpdateFile());
        QVERIFY(QDir(dir_.path()).rmdir("ZAVTerm.ini"));
        // The second call gets no new write. It succeeds only if the failed commit kept the
        // change.
        ini.UpdateFile();
        QCOMPARE(readBytes(path_), QByteArray("[A]\r\nk=1\r\n"));
    }

    // Cleaning up must not depend on whether the commit goes on to write: the value 1 is what the
    // file holds already, and 2 is new.
    void staleTempFileRemovedByNextCommit_data() {
        QTest::addColumn<QString>("value");
        QTest::addRow("commit that writes") << "2";
        QTest::addRow("commit that finds the file as it would write it") << "1";
    }
    void staleTempFileRemovedByNextCommit() {
        QFETCH(QString, value);
        // The name follows the pattern that tempFilesIn looks for, with the data file's own name
        // in front, as an interrupted save would leave it.
        QString stale = path_ + ".tmp-Ab12Cd";
        writeBytes(stale, "[half written");
        writeBytes(path_, "[A]\r\nk=1\r\n");
        IniFile ini(name_);
        ini.WriteString("A", "k", value.toStdString());
        ini.UpdateFile();
        QCOMPARE(readBytes(path_), "[A]\r\nk=" + value.toLatin1() + "\r\n");
        QVERIFY(!QFile::exists(stale));
    }

    void fileModeKept() {
        writeBytes(path_, "[A]\r\nk=1\r\n");
        // The save replaces the file with a new one, which would otherwise get its mode from the
        // umask. 0640 is set by hand so that a default such as 0644 would show.
        QVERIFY(chmod(name_.c_str(), 0640) == 0);
        IniFile ini(name_);
        ini.WriteString("A", "k", "2");
        ini.UpdateFile();
        struct stat st {};
        QCOMPARE(stat(name_.c_str(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
    }

    void twoObjectsCommittingOtherSectionsBothSurvive() {
        writeBytes(path_, "[Information]\r\nBeforeDate=4\r\n");
        IniFile editor(name_);
        IniFile check(name_);
        // Both objects read the file before either commits, so each works from a state that lacks
        // the other's section.
        QCOMPARE(editor.ReadInteger("Information", "BeforeDate", 0), 4);
        QCOMPARE(check.ReadInteger("Information", "BeforeDate", 0), 4);
        editor.EraseSection("Regular");
        editor.WriteString("Regular", "Row1", "24.12.,Heiligabend");
        check.EraseSection("Once");
        check.WriteString("Once", "Row1", "15.03.2030,Zahnarzt");
        editor.UpdateFile();
        // This commit applies its pending changes to the file as the editor left it. Writing out
        // its own older copy would drop [Regular].
        check.UpdateFile();
        QCOMPARE(readBytes(path_), QByteArray("[Information]\r\nBeforeDate=4\r\n"
                                              "[Regular]\r\nRow1=24.12.,Heiligabend\r\n"
                                              "[Once]\r\nRow1=15.03.2030,Zahnarzt\r\n"));
        // After its commit the object also knows what the other one wrote, without being created
        // anew.
        QCOMPARE(check.ReadString("Regular", "Row1", ""), std::string("24.12.,Heiligabend"));
    }

    // The login check removes the passed appointments it announced while the editor may
    // have saved "Once" meanwhile: only the lines it read go, whatever the editor wrote stays.
    void deletedLinesCommittedAgainstAnotherWritersSave_data() {
        // clang-format off
        QTest::addColumn<QStringList>("editorSaves");
        QTest::addColumn<QByteArray>("after");
        QTest::addRow("editor added a line") << QStringList{"05.05.2030,b", "06.06.2031,neu"} << QByteArray("[Once]\r\nRow1=05.05.2030,b\r\nRow2=06.06.2031,neu\r\n");
        // The editor kept only the passed line. The removal then takes the last row, the header
        // goes with it, and a file of no bytes remains.
        QTest::addRow("editor deleted the other line") << QStringList{"01.01.2000,alt"} << QByteArray();
        // Row1 now has another date, so key and value no longer match together and the corrected
        // line stays.
        QTest::addRow("editor corrected the passed line") << QStringList{"01.01.2031,alt", "05.05.2030,b"} << QByteArray("[Once]\r\nRow1=01.01.2031,alt\r\nRow2=05.05.2030,b\r\n");
        // The text is still there but under Row2. The removal named Row1, so it does not match and
        // both lines stay.
        QTest::addRow("editor moved the passed line") << QStringList{"05.05.2030,b", "01.01.2000,alt"} << QByteArray("[Once]\r\nRow1=05.05.2030,b\r\nRow2=01.01.2000,alt\r\n");
        // clang-format on
    }
    void deletedLinesCommittedAgainstAnotherWritersSave() {
        QFETCH(QStringList, editorSaves);
        QFETCH(QByteArray, after);
        writeBytes(path_, "[Once]\r\nRow1=01.01.2000,alt\r\nRow2=05.05.2030,b\r\n");
        IniFile check(name_);
        // The removal is made pending on the old state. It is stored as an operation and not as a
        // finished text, which is what lets it be applied to the editor's version later.
        check.DeleteLine("Once", "Row1", "01.01.2000,alt");
        IniFile editor(name_);
        editor.EraseSection("Once");
        for (int row = 0; row < editorSaves.size(); ++row)
            editor.WriteString("Once", "Row" + std::to_string(row + 1), s(editorSaves[row]));
        // The order of the two commits is the point: the editor saves first and the check has to
        // build on that result.
        editor.UpdateFile();
        check.UpdateFile();
        QCOMPARE(readBytes(path_), after);
    }

    // What a writer did not touch survives its commit onto a file that changed since it was
    // read: the check's removal and the editor's rows are applied to the file as it is then.
    void commitKeepsLinesAddedMeanwhile_data() {
        // clang-format off
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QByteArray>("meanwhile"); // the file as a hand edit left it before the commit
        QTest::addColumn<QByteArray>("after");
        QTest::addRow("a removal, a comment added") << QByteArray("[Once]\r\n; Termine\r\n01.01.2000,alt\r\nRow1=05.05.2030,b\r\n") << QStringList{"D|Once||01.01.2000,alt"} << QByteArray("[Once]\r\n; Termine\r\n; neu\r\n01.01.2000,alt\r\nRow1=05.05.2030,b\r\n") << QByteArray("[Once]\r\n; Termine\r\n; neu\r\nRow1=05.05.2030,b\r\n");
        QTest::addRow("a removal, an appointment without a key added") << QByteArray("[Once]\r\n; Termine\r\n01.01.2000,alt\r\nRow1=05.05.2030,b\r\n") << QStringList{"D|Once||01.01.2000,alt"} << QByteArray("[Once]\r\n; Termine\r\n01.01.2000,alt\r\nRow1=05.05.2030,b\r\n06.06.2031,neu\r\n") << QByteArray("[Once]\r\n; Termine\r\nRow1=05.05.2030,b\r\n06.06.2031,neu\r\n");
        // Whether the header goes along with the last row is decided on the file found at the
        // commit. When first read the block held nothing but the row; now the added comment keeps
        // it.
        QTest::addRow("the last row removed, the block keeps the comment added") << QByteArray("[Once]\r\nRow1=01.01.2000,alt\r\n[Information]\r\nBeforeDate=4\r\n") << QStringList{"D|Once|Row1|01.01.2000,alt"} << QByteArray("[Once]\r\n; behalten\r\nRow1=01.01.2000,alt\r\n[Information]\r\nBeforeDate=4\r\n") << QByteArray("[Once]\r\n; behalten\r\n[Information]\r\nBeforeDate=4\r\n");
        // The setting changed to 5 meanwhile. The writer did not touch it, so the 4 it once read
        // must not return.
        QTest::addRow("rows replaced, a comment added and a setting changed") << QByteArray("[Regular]\r\n;c\r\nRow1=a\r\n[Information]\r\nBeforeDate=4\r\n") << QStringList{"R|Regular|Row1=x|Row2=y"} << QByteArray("[Regular]\r\n;c\r\n; neu\r\nRow1=a\r\n[Information]\r\nBeforeDate=5\r\n") << QByteArray("[Regular]\r\n;c\r\n; neu\r\nRow1=x\r\nRow2=y\r\n[Information]\r\nBeforeDate=5\r\n");
        // As first read, the section would be dropped and written anew at the end. The comment
        // added since then has to switch this to replacing in place, ahead of [Information].
        QTest::addRow("rows replaced in a section that had no comment when read") << QByteArray("[Regular]\r\nRow1=a\r\n[Information]\r\nBeforeDate=4\r\n") << QStringList{"R|Regular|Row1=x"} << QByteArray("[Regular]\r\n; neu\r\nRow1=a\r\n[Information]\r\nBeforeDate=4\r\n") << QByteArray("[Regular]\r\n; neu\r\nRow1=x\r\n[Information]\r\nBeforeDate=4\r\n");
        // clang-format on
    }
    void commitKeepsLinesAddedMeanwhile() {
        QFETCH(QByteArray, before);
        QFETCH(QStringList, operations);
        QFETCH(QByteArray, meanwhile);
        QFETCH(QByteArray, after);
        writeBytes(path_, before);
        IniFile writer(name_);
        apply(writer, operations);
        // Stands for the hand edit: it overwrites the file after the writer has read it and has
        // its changes pending.
        writeBytes(path_, meanwhile);
        writer.UpdateFile();
        QCOMPARE(readBytes(path_), after);
    }

    // A text editor that writes the file in place leaves a half file for a moment. A commit
    // made then would keep only that half, and the rest would go to the replaced file.
    void commitWaitsForAFileStillBeingWritten_data() {
        // The rows differ in who wrote the file last and when. waits says whether the commit
        // should hold back; the resulting bytes are the same in the three cases.
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("waits");
        QTest::addRow("still writing in place") << "in place" << true;
        QTest::addRow("written by hand a while ago") << "long ago" << false;
        QTest::addRow("written by another commit just now") << "commit" << false;
    }
    void commitWaitsForAFileStillBeingWritten() {
        QFETCH(QString, writer);
        QFETCH(bool, waits);
        // The text editor adds a line; it has written the part up to that line.
        const QByteArray half = "[Once]\r\nRow1=01.01.2000,alt\r\nRow2=05.05.2030,b\r\n";
        const QByteArray rest = "Row3=06.06.2031,neu\r\n[Information]\r\nBeforeDate=4\r\n";
        // The check reads this finished version. half and rest together form the later one, with
        // Row3 added.
        writeBytes(path_, half + "[Information]\r\nBeforeDate=4\r\n");
        IniFile check(name_);
        check.DeleteLine("Once", "Row1", "01.01.2000,alt");
        // The hook lambda captures nothing, so what it shares with the test has to be static.
        // Statics keep their values between rows, hence the fresh assignments below.
        static int inPlace = -1, waited = 0;
        static QByteArray rest_;
        rest_ = rest;
        waited = 0;
        if (writer == "in place") {
            // The descriptor stays open with the file cut down to its first half, just as an
            // editor in the middle of saving would leave it.
            inPlace = open(name_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            QVERIFY(inPlace >= 0);
            QCOMPARE(write(inPlace, half.constData(), std::size_t(half.size())), ssize_t(half.size()));
        } else if (writer == "long ago") {
            writeBytes(path_, half + rest);
            // Sets access and modification time an hour back. The content is complete and no
            // longer recent, so there is no reason to wait.
            const timespec hourAgo[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            QCOMPARE(utimensat(AT_FDCWD, name_.c_str(), hourAgo, 0), 0);
        } else {
            // This commit gives the same bytes as half and rest, written a moment ago. A recent
            // time alone must therefore not cause a wait when the store itself made the file.
            IniFile other(name_);
            other.WriteString("Once", "Row3", "06.06.2031,neu");
            other.WriteInteger("Information", "BeforeDate", 4);
            other.UpdateFile();
        }
        // Called whenever the commit waits. The first call plays the editor finishing its work, so
        // the next look finds the whole file; later calls are merely counted. This makes the test
        // independent of real timing.
        SetSettleWaitHookForTesting([] {
            if (waited++ == 0 && inPlace >= 0 && write(inPlace, rest_.constData(), std::size_t(rest_.size())) > 0)
                close(std::exchange(inPlace, -1));
        });
        // A failed check leaves the function early, so the guard takes the hook away for later
        // tests and closes the descriptor if the hook did not. Exchanging it for -1 prevents a
        // second close.
        auto restore = qScopeGuard([] {
            SetSettleWaitHookForTesting(nullptr);
            if (inPlace >= 0)
                close(std::exchange(inPlace, -1));
        });
        check.UpdateFile();
        QCOMPARE(waited > 0, waits);
        // Row1 is gone and the complete rest is there, Row3 included. A commit built on the half
        // file would have lost both the row and [Information].
        QCOMPARE(readBytes(path_), "[Once]\r\nRow2=05.05.2030,b\r\n" + rest);
    }

    void commitOnlyIfUnchanged() {
        writeBytes(path_, "[A]\r\nk=1\r\n");
        IniFile mine(name_);
        mine.WriteString("A", "k", "2");
        QVERIFY(mine.UpdateFileIfUnchanged());
        mine.WriteString("A", "j", "3"); // after its own commit the file is still as it knows it
        QVERIFY(mine.UpdateFileIfUnchanged());
        QCOMPARE(readBytes(path_), QByteArray("[A]\r\nk=2\r\nj=3\r\n"));

        IniFile other(name_);
        other.WriteString("B", "x", "1");
        other.UpdateFile();
        mine.WriteString("A", "k", "4");
        // A refused commit reports false without an exception and leaves the other writer's file
        // as it is.
        QVERIFY(!mine.UpdateFileIfUnchanged());
        QCOMPARE(readBytes(path_), QByteArray("[A]\r\nk=2\r\nj=3\r\n[B]\r\nx=1\r\n"));
        mine.UpdateFile(); // the change stayed pending
        // The unconditional commit merges: k gets the pending 4, while j and the other object's
        // section stay.
        QCOMPARE(readBytes(path_), QByteArray("[A]\r\nk=4\r\nj=3\r\n[B]\r\nx=1\r\n"));
    }

    // An empty file is no missing one: a commit that finds it as it was read goes ahead (the
    // editor would otherwise try its save again and again).
    void commitOnlyIfUnchangedOnAnEmptyFile() {
        writeBytes(path_, "");
        IniFile mine(name_);
        mine.WriteString("A", "k", "1");
        QVERIFY(mine.UpdateFileIfUnchanged());
        QCOMPARE(readBytes(path_), QByteArray("[A]\r\nk=1\r\n"));
    }

    void commitOnlyIfUnchangedSeesAFileCreatedMeanwhile() {
        IniFile mine(name_);
        // The write makes the object note that there is no file. Only then is one created, so the
        // commit faces a file it does not know.
        mine.WriteString("A", "k", "1");
        writeBytes(path_, "[B]\r\nx=1\r\n");
        QVERIFY(!mine.UpdateFileIfUnchanged());
        QCOMPARE(readBytes(path_), QByteArray("[B]\r\nx=1\r\n"));

        QVERIFY(QFile::remove(path_));
        // A new object starts again from a missing file; the first one still has its refused
        // change pending.
        IniFile again(name_);
        again.WriteString("A", "k", "1");
        writeBytes(path_, ""); // created empty: the same bytes as none, but not the same file
        QVERIFY(!again.UpdateFileIfUnchanged());
        QCOMPARE(readBytes(path_), QByteArray());
    }

    // A data file kept elsewhere (a synced folder) through a link: the link stays a link and
    // the file it points to is what changes.
    void symbolicLinkFollowed_data() {
        // clang-format off
        QTest::addColumn<QString>("link");    // path_ points here
        QTest::addColumn<QString>("further"); // and a second link here, when given
        QTest::addColumn<bool>("exists");
        QTest::addRow("relative link") << "sync/real.ini" << "" << true;
        // The folder's path is known only at run time, so "<abs>" marks where the test puts it in.
        QTest::addRow("absolute link") << "<abs>sync/real.ini" << "" << true;
        // The second target is given relative to the folder of the link that holds it, here sync.
        // Resolving it from the first link's folder would look in the wrong place.
        QTest::addRow("link to a link") << "sync/hop.ini" << "real.ini" << true;
        // The link leads nowhere at first. It reads like a missing file, and the commit has to
        // create the target and not replace the link.
        QTest::addRow("link to a file not there yet") << "sync/real.ini" << "" << false;
        // clang-format on
    }
    void symbolicLinkFollowed() {
        QFETCH(QString, link);
        QFETCH(QString, further);
        QFETCH(bool, exists);
        QVERIFY(dir_.mkdir("sync"));
        QString real = dir_.filePath("sync/real.ini");
        if (exists) {
            writeBytes(real, "[A]\r\nk=1\r\n");
            QCOMPARE(chmod(real.toLocal8Bit().constData(), 0640), 0);
        }
        // Replaces the five characters of "<abs>" with the test folder's path.
        if (link.startsWith("<abs>"))
            link = dir_.filePath(link.mid(5));
        // The first argument is stored as the link's target just as given, so a relative one is
        // resolved from the folder that holds the link.
        QVERIFY(QFile::link(link, path_));
        if (!further.isEmpty())
            QVERIFY(QFile::link(further, dir_.filePath("sync/hop.ini")));
        // A leftover beside the real file. The commit has to look for such files where the link
        // leads, since a replacement must be prepared in the folder of the file it replaces.
        writeBytes(real + ".tmp-Ab12Cd", "[half written");

        IniFile ini(name_);
        QCOMPARE(ini.ReadString("A", "k", "<none>"), std::string(exists ? "1" : "<none>"));
        ini.WriteString("A", "k", "2");
        ini.UpdateFile();

        // Renaming a new file onto path_ would have put a regular file in the link's place and cut
        // it off from the synced one.
        QVERIFY(QFileInfo(path_).isSymLink());
        QCOMPARE(readBytes(real), QByteArray("[A]\r\nk=2\r\n"));
        struct stat st {};
        // stat is given the real file, whose mode has to survive just as it does without a link.
        QCOMPARE(stat(real.toLocal8Bit().constData(), &st), 0);
        if (exists)
            QCOMPARE(int(st.st_mode & 07777), 0640);
        QCOMPARE(tempFilesIn(dir_.filePath("sync")), QStringList());
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    // The folder would allow the rename; the file's own mode says no.
    void readOnlyFileNotReplaced() {
        const QByteArray before = "[A]\r\nk=1\r\n";
        writeBytes(path_, before);
        QCOMPARE(chmod(name_.c_str(), 0444), 0);
        // Gives the file to the user the child becomes. Otherwise the save could be refused
        // because of the foreign owner, and the missing write permission would not be tested.
        if (geteuid() == 0)
            QCOMPARE(chown(name_.c_str(), 65534, 65534), 0);
        int result = asOrdinaryUser(dir_.path(), [&] {
            try {
                IniFile ini(name_);
                ini.WriteString("A", "k", "2");
                ini.UpdateFile();
                return 2;
            } catch (const EIniFileException& e) {
                // The message must end after the name. 2 means that the file was replaced in spite
                // of its mode, 3 that another text came.
                return std::string(e.what()) == "Unable to write to " + name_ ? 0 : 3;
            }
        });
        QCOMPARE(result, 0);
        QCOMPARE(readBytes(path_), before);
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    // A file shared with a group or through an ACL stays shared as it was after a save; a file
    // that the save would take from its owner or split from its other names is left alone.
    void replacementKeepsSharingAndMetadata_data() {
        // clang-format off
        QTest::addColumn<QString>("setup");
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("writer");  // "root", "owner" (65534), "member" (65534 in SharedGroup)
        QTest::addColumn<QString>("after");   // the file's metadata after the save; "" for as before
        QTest::addColumn<QString>("refusal"); // the reason the save was refused; "" when it went through
        const uint user = OrdinaryUser, other = OtherUser, shared = SharedGroup;
        // The writer owns the file and belongs to its group, so the replacement can be given the
        // same group and the metadata must be identical.
        QTest::addRow("group and mode") << "" << user << shared << 0640 << "member" << "" << "";
        // Another member's earlier save left the lock file, with that member's umask.
        QTest::addRow("group and mode, the lock file another member created") << "others' lock" << user << shared << 0660 << "member" << "" << "";
        // The writer cannot hand a file to a group it is not in, so the new file has its own
        // group, 65534. Keeping 0664 would let that group write, so the group gets what others
        // had, which gives 0644.
        QTest::addRow("group the writer is not in: no more rights than others had") << "" << user << shared << 0664 << "owner" << "uid 65534 gid 65534 mode 0644 links 1" << "";
        QTest::addRow("named ACL entries, the group may only read") << "acl" << user << user << 0640 << "owner" << "" << "";
        // A new file in this folder inherits the folder's default ACL. The old file had no such
        // entries, so the replacement must lose them again or user 1234 would gain access.
        QTest::addRow("the folder's default ACL, taken off the file") << "default acl" << user << user << 0640 << "owner" << "" << "";
        QTest::addRow("user attribute") << "xattr" << user << user << 0640 << "owner" << "" << "";
        // Root may give files away, so here the replacement gets its former owner and group back.
        QTest::addRow("another user's file, saved by root") << "" << other << shared << 0660 << "root" << "" << "";
        // The group may write to the file, but a replacement made by this user would belong to the
        // user. The save is refused with that reason rather than change the owner.
        QTest::addRow("another user's file, group-writable") << "" << other << shared << 0660 << "member" << "" << "the file belongs to another user";
        // Replacing one name would leave the other on the old content. Root's rights do not change
        // that, so the next row expects the same refusal.
        QTest::addRow("hard link") << "hard link" << user << user << 0640 << "owner" << "" << "the file has other hard links";
        QTest::addRow("hard link, saved by root") << "hard link" << user << user << 0640 << "root" << "" << "the file has other hard links";
        // clang-format on
    }
    void replacementKeepsSharingAndMetadata() {
        QFETCH(QString, setup);
        QFETCH(uint, owner);
        QFETCH(uint, group);
        QFETCH(int, mode);
        QFETCH(QString, writer);
        QFETCH(QString, after);
        QFETCH(QString, refusal);
        if (geteuid() != 0)
            QSKIP("only root can give the test's files to other users");
        // Matches both "acl" and "default acl".
        if (setup.contains("acl") && aclFolder_.isEmpty())
            QSKIP("neither the file system of the temporary folder nor that of the build folder keeps ACLs");
        const QByteArray before = "[A]\r\nk=1\r\n";
        writeBytes(path_, before);
        const QByteArray file = path_.toLocal8Bit();
        QCOMPARE(chown(file.constData(), owner, group), 0);
        QCOMPARE(chmod(file.constData(), mode_t(mode)), 0);
        const QString otherName = dir_.filePath("Kopie.ini");
        if (setup == "acl")
            QCOMPARE(run("setfacl", {"-m", "u:1234:rw,g::r,g:100:r", path_}), 0);
        if (setup == "default acl") {
            // The default entry is set on the folder after the file was made, and -b then strips
            // the file itself. The next file created there, which is the replacement, is the one
            // that inherits.
            QCOMPARE(run("setfacl", {"-d", "-m", "u:1234:rw", dir_.path()}), 0);
            QCOMPARE(run("setfacl", {"-b", path_}), 0);
        }
        // The length 7 covers "Familie" without its closing NUL. A file system that refuses such
        // attributes skips the row instead of failing it.
        if (setup == "xattr" && setxattr(file.constData(), "user.zav.note", "Familie", 7, 0) != 0)
            QSKIP(qPrintable("the file system does not keep user attributes: " + QString(std::strerror(errno))));
        if (setup == "hard link")
            QCOMPARE(link(file.constData(), otherName.toLocal8Bit().constData()), 0);
        if (setup == "others' lock") {
            // The lock file lies next to the data file, belongs to another user and has mode 0644.
            // The writer may read but not write it, and the save must still manage to take the
            // lock.
            const QByteArray lock = file + ".lock";
            writeBytes(QString::fromLocal8Bit(lock), {});
            QCOMPARE(chown(lock.constData(), OtherUser, SharedGroup), 0);
            QCOMPARE(chmod(lock.constData(), 0644), 0);
        }
        // Taken after the setup and before the save, this is what the file is compared with when a
        // row names no other result.
        const QString metadata = metadataOf(path_);
        // Makes sure the setup is the intended one: the mask allows writing while the group itself
        // may only read. The group digits of the mode then show the mask, so copying the mode
        // alone would give the group more than it had.
        if (setup == "acl")
            QVERIFY2(metadata.contains("user:1234:rw-,group::r--,group:100:r--,mask::rw-"), qPrintable(metadata));

        auto save = [&] {
            try {
                IniFile ini(name_);
                ini.WriteString("A", "k", "2");
                ini.UpdateFile();
                // 0 means that the outcome was the expected one, be it a save or a refusal. 2
                // stands for a save that should have been refused, 3 for the wrong message.
                return refusal.isEmpty() ? 0 : 2;
            } catch (const EIniFileException& e) {
                return std::string(e.what()) == "Unable to write to " + name_ + ": " + s(refusal) ? 0 : 3;
            }
        };
        // Root writes without changing its ids. The two other writers become user 65534 and differ
        // only in belonging to the shared group.
        int result = writer == "root"
                         ? inChild(save)
                         : asOrdinaryUser(dir_.path(), save,
                                          writer == "member" ? std::vector{SharedGroup} : std::vector<gid_t>{});
        QCOMPARE(result, 0);
        QCOMPARE(readBytes(path_), refusal.isEmpty() ? QByteArray("[A]\r\nk=2\r\n") : before);
        QCOMPARE(metadataOf(path_), after.isEmpty() ? metadata : after);
        // The other name still has to show the old content, which together with the link count in
        // the metadata proves that the two were not separated.
        if (setup == "hard link")
            QCOMPARE(readBytes(otherName), before);
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    // Taking such a file for an empty one would let the next save write over it.
    void unreadableFileReported_data() {
        // clang-format off
        QTest::addColumn<QString>("kind");
        // For the kinds without bytes there is no content to compare afterwards, and the column
        // stays empty.
        QTest::addColumn<QByteArray>("bytes"); // the file's, for kind "bytes" and "mode000"
        QTest::addColumn<QString>("reason");
        const QByteArray text = "[A]\r\nk=1\r\n";
        QTest::addRow("no permission") << "mode000" << text << QString::fromLocal8Bit(std::strerror(EACCES));
        QTest::addRow("folder") << "folder" << QByteArray() << QString::fromLocal8Bit(std::strerror(EISDIR));
        QTest::addRow("pipe") << "fifo" << QByteArray() << "not a regular file";
        const QString utf32 = "UTF-32 text is not supported";
        // The length is given because of the NULs: 4 bytes of mark and three characters of 4
        // bytes. The text starts with FF FE, which is also the UTF-16 LE mark, so the first two
        // bytes do not settle the encoding.
        QTest::addRow("UTF-32 LE") << "bytes" << QByteArray("\xFF\xFE\0\0[\0\0\0A\0\0\0]\0\0\0", 16) << utf32;
        QTest::addRow("UTF-32 BE") << "bytes" << QByteArray("\0\0\xFE\xFF\0\0\0[\0\0\0A\0\0\0]", 16) << utf32;
        // Read as 8-bit text it held no section, and a save broke its lines apart.
        const QString withoutMark = "UTF-16 text without a byte-order mark is not supported";
        // mid(2) cuts off the two-byte mark that utf16 puts in front.
        QTest::addRow("UTF-16 LE without a byte-order mark") << "bytes" << utf16(text).mid(2) << withoutMark;
        QTest::addRow("UTF-16 BE without a byte-order mark") << "bytes" << utf16(text, true).mid(2) << withoutMark;
        QTest::addRow("UTF-16 cut after an odd byte") << "bytes" << utf16(text).chopped(1) << "UTF-16 text with an odd number of bytes";
        // The position counts from the start of the file: 2 bytes for the mark and 14 for the
        // seven characters up to "k=" put the lone surrogate at byte 16.
        const QString unpaired = "UTF-16 text with an unpaired surrogate at byte 16";
        // 3D D8 is the first half of a pair in little-endian order, and an x follows where the
        // second half should be.
        QTest::addRow("UTF-16 LE, a high surrogate without its low one") << "bytes" << utf16("[A]\r\nk=") + QByteArray("\x3D\xD8x\0\r\0\n\0", 8) << unpaired;
        QTest::addRow("UTF-16 BE, a low surrogate alone") << "bytes" << utf16("[A]\r\nk=", true) + QByteArray("\xDC\x00\0x", 4) << unpaired;
        QTest::addRow("UTF-16 LE, a high surrogate at the end") << "bytes" << utf16("[A]\r\nk=") + "\x3D\xD8" << unpaired;
        // clang-format on
    }
    void unreadableFileReported() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        if (kind == "mode000") {
            writeBytes(path_, bytes);
            QCOMPARE(chmod(name_.c_str(), 0), 0);
        } else if (kind == "folder") {
            QVERIFY(dir_.mkdir("ZAVTerm.ini"));
        } else if (kind == "fifo") {
            // Opening a pipe for reading normally blocks until someone writes to it, so the store
            // has to recognise the kind of file and not hang.
            QCOMPARE(mkfifo(name_.c_str(), 0666), 0);
        } else {
            writeBytes(path_, bytes);
        }
        const std::string expected = "Unable to read " + name_ + ": " + reason.toLocal8Bit().toStdString();
        // Root could read the file of mode 0, so the attempts are made as an ordinary user.
        int result = asOrdinaryUser(dir_.path(), [&] {
            IniFile ini(name_);
            // The three attempts use the same object: a read, a write and a commit. A failed read
            // must not leave it believing that the file is empty, or the second attempt would
            // succeed.
            for (int attempt = 0; attempt < 3; ++attempt) {
                try {
                    if (attempt == 0)
                        ini.ReadString("A", "k", "");
                    else if (attempt == 1)
                        ini.WriteString("A", "k", "2");
                    else
                        ini.UpdateFile();
                    // The read and the write have to fail. The commit is allowed to return
                    // quietly, as the refused write left it nothing to save, but if it throws the
                    // message must match too.
                    if (attempt < 2)
                        return 2;
                } catch (const EIniFileException& e) {
                    if (e.what() != expected)
                        return 3;
                }
            }
            return 0;
        });
        QCOMPARE(result, 0);
        // The comma operator restores read permission before readBytes runs; otherwise a test run
        // by an ordinary user would get "<missing>".
        if (kind == "mode000")
            QCOMPARE((chmod(name_.c_str(), 0644), readBytes(path_)), bytes);
        else if (kind == "bytes")
            QCOMPARE(readBytes(path_), bytes);
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    // Another program saved the file in an encoding the store cannot read after this object
    // read it: the commit must not write over it.
    void fileTurnedUnreadableBeforeCommitNotReplaced() {
        writeBytes(path_, "[A]\r\nk=1\r\n");
        IniFile ini(name_);
        // The object has read a good version, so it has content it could write. What stops the
        // commit is the state of the file at that moment.
        QCOMPARE(ini.ReadString("A", "k", ""), std::string("1"));
        ini.WriteString("A", "k", "2");
        const QByteArray utf32("\xFF\xFE\0\0[\0\0\0A\0\0\0]\0\0\0", 16);
        writeBytes(path_, utf32);
        try {
            ini.UpdateFile();
            QFAIL("the commit wrote over the file");
        } catch (const EIniFileException& e) {
            // Since the commit failed, the message speaks of writing, although the cause is that
            // the file could not be read.
            QCOMPARE(std::string(e.what()), "Unable to write to " + name_);
        }
        QCOMPARE(readBytes(path_), utf32);
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    void twoProcessesCommittingAtOnce() {
        writeBytes(path_, "[Information]\r\nBeforeDate=4\r\n");
        const int rounds = 25;
        // Returns the loop for one section as a function to run in a child. It captures by copy
        // because section is gone once this outer call has returned.
        auto writer = [&](const char* section) {
            return [=, this] {
                for (int i = 1; i <= rounds; ++i) {
                    // A new object in each round reads the file afresh, so 50 read-change-commit
                    // cycles of two processes can interleave.
                    IniFile ini(name_);
                    ini.WriteString(section, "Row" + std::to_string(i), "01.01.,x");
                    ini.UpdateFile();
                }
                return 0;
            };
        };
        // Forked by hand, since inChild waits for its child to end and would run the two writers
        // one after the other. The second one goes through inChild while this one is at work.
        pid_t a = fork();
        if (a == 0)
            _exit(writer("Regular")());
        int other = inChild(writer("Once"));
        int status = 0;
        waitpid(a, &status, 0);
        QCOMPARE(other, 0);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        IniFile ini(name_);
        // Had one process saved over a version of the other that it had not seen, rows would be
        // missing. Each section needs its full 25.
        QCOMPARE(ini.ReadSection("Regular").size(), std::size_t(rounds));
        QCOMPARE(ini.ReadSection("Once").size(), std::size_t(rounds));
        QCOMPARE(ini.ReadInteger("Information", "BeforeDate", 0), 4);
        QCOMPARE(tempFilesIn(dir_.path()), QStringList());
    }

    void unchangedDocumentRoundTrips() {
        QByteArray sample = readBytes(QStringLiteral(ZAV_TEST_DATA "/store/sample.ini"));
        QVERIFY(sample != "<missing>");
        // Works in memory without IniFile: decoding and encoding a document with no change in
        // between has to give the same bytes back.
        QCOMPARE(QByteArray::fromStdString(IniDocument::FromBytes(sample.toStdString()).ToBytes()), sample);
    }

    // Every prefix of a file, cut anywhere (also inside a UTF-8 sequence or between CR and
    // LF), reads and writes without a crash.
    void truncationSweep() {
        QByteArray sample = readBytes(QStringLiteral(ZAV_TEST_DATA "/store/sample.ini"));
        // The added tail puts more kinds of cut within reach: three mark bytes in the middle of
        // the file, an LF break, a two-byte and a three-byte character, and a CR at the very end.
        sample += "\xEF\xBB\xBF[U]\nk=\xC3\xBC\xE2\x86\x92\r";
        // Runs from the empty file to the complete one, hence the <=.
        for (qsizetype length = 0; length <= sample.size(); ++length) {
            IniDocument doc = IniDocument::FromBytes(std::string_view(sample.constData(), std::size_t(length)));
            for (const char* section : {"Regular", "Once", "Information", "U"}) {
                std::string value;
                // Each name that is listed must also be found, or a cut would have left listing
                // and lookup with different views of the same line.
                for (const std::string& key : doc.KeyNames(section))
                    QVERIFY(doc.FindValue(section, key, value));
            }
            // Changes are made on the cut document as well, and the result is read again, so
            // whatever the cut left at the end must not swallow or break the new line.
            doc.SetValue("Once", "Row9", "01.01.2030,x");
            doc.EraseSection("Regular");
            IniDocument again = IniDocument::FromBytes(doc.ToBytes());
            std::string value;
            QVERIFY(again.FindValue("Once", "Row9", value));
            QVERIFY(!again.HasSection("Regular"));
        }
    }

    // Every prefix of a UTF-16 file reads, or, cut after an odd byte or inside a surrogate
    // pair, is refused as unreadable; what reads is written back in UTF-16.
    void utf16TruncationSweep_data() {
        QTest::addColumn<bool>("bigEndian");
        QTest::addRow("LE") << false;
        QTest::addRow("BE") << true;
    }
    void utf16TruncationSweep() {
        QFETCH(bool, bigEndian);
        const QByteArray sample =
            utf16("[Regular]\r\nRow1=24.12.,Heiligabend 🎄\r\n[Once]\r\nRow1=01.01.2030,ü", bigEndian);
        // The tree character is the pair D83C DF84, whose first half is searched for in the byte
        // order of the row. Adding 4 gives the position behind the whole pair.
        const qsizetype pairEnd = sample.indexOf(bigEndian ? QByteArray("\xD8\x3C") : QByteArray("\x3C\xD8")) + 4;
        for (qsizetype length = 0; length <= sample.size(); ++length) {
            const std::string bytes(sample.constData(), std::size_t(length));
            // Even lengths are readable except the one that ends between the two halves of the
            // pair, pairEnd - 2. Length 0 is an empty file, and a single byte is not yet a mark
            // and is read as 8-bit text.
            const bool readable = length == 1 || (length % 2 == 0 && length != pairEnd - 2);
            try {
                IniDocument doc = IniDocument::FromBytes(bytes);
                QVERIFY2(readable, qPrintable(QString::number(length)));
                const std::string written = doc.ToBytes();
                // Writing may complete a cut last line, so the output is not compared with the
                // input. It has to be stable instead: reading it and writing it again gives the
                // same bytes.
                QCOMPARE(IniDocument::FromBytes(written).ToBytes(), written);
                // From two bytes on the mark is complete and must lead the output, also for a file
                // that consists of nothing else.
                if (length >= 2)
                    QCOMPARE(written.substr(0, 2), sample.left(2).toStdString());
            } catch (const UnreadableEncoding&) {
                // A refusal is right only for the lengths worked out above; elsewhere it fails the
                // test and names the length.
                QVERIFY2(!readable, qPrintable(QString::number(length)));
            }
        }
    }
};

// Provides a main with a QCoreApplication and no graphical part, so the tests run without a
// display. The application object is needed for applicationDirPath in initTestCase.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_IniFile.moc"
