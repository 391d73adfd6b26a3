// The editor's load and save without a window: a stand-in holds the lists and answers the
// question, and records what the user would see, in order.
#include "DataHome.h"
#include "SystemctlStandIn.h"
#include "core/editor/EditorFile.h"
#include "core/errors/Exceptions.h"
#include "core/store/DataFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <functional>
#include <map>
#include <vector>

namespace {
// Whatever the user would see ends up in `shown`, so comparing it with an empty list proves that
// neither a question nor a warning came up.
class ListsStandIn final : public EditorFileWindow {
public:
    std::map<DateList, std::vector<std::string>> rows; // the values of the lines, "date,text"
    DateList refusedList = DateList::Recurring;        // loads only when `refuseLoad` is false
    bool refuseLoad = false;
    // Load hands the stored days back in EditorSettings and does not set this, so a save writes
    // the value here whatever the file held.
    int warningDays = 4;
    bool autoStart = false;
    bool answer = false;
    std::function<void()> beforeWrite; // another copy of the program, saving meanwhile
    int writes = 0;                    // of the recurring list: one per attempt
    QStringList shown;                 // the question and the warnings, in order

    void LoadList(DateList list, IniFile& file) override {
        rows[list].clear();
        // The rows are already cleared, so a refused list is empty rather than holding older
        // lines. The text is what the load warning must quote at its end.
        if (refuseLoad && list == refusedList)
            throw Exception("Grid too large for operation");
        // The keys are dropped here, as WriteList numbers the lines anew.
        for (auto& [key, value] : file.ReadSectionLines(ListSection(list)))
            rows[list].push_back(value);
    }
    void WriteList(DateList list, IniFile& file) override {
        // A list that did not load is not written, so with `refuseLoad` set the one-time list
        // counts the attempt instead.
        if (list == DateList::Recurring || refuseLoad) {
            ++writes;
            // Runs after the count went up, so the callback sees the number of the current
            // attempt, starting at 1.
            if (beforeWrite)
                beforeWrite();
        }
        std::vector<std::pair<std::string, std::string>> lines;
        // Numbers run from Row1 without gaps, since the size is taken before the line is added:
        // the first value becomes Row1, the second Row2.
        for (const std::string& value : rows[list])
            lines.emplace_back("Row" + std::to_string(lines.size() + 1), value);
        file.ReplaceSectionLines(ListSection(list), lines);
    }
    std::string ListName(DateList list) const override {
        return list == DateList::Recurring ? "Regelmäßige Ruduroz" : "Einmalige Ruduroz";
    }
    int WarningDays() override { return warningDays; }
    bool AutoStartWanted() const override { return autoStart; }
    // Says no unless a test sets `answer`, so an unexpected question also shows as a save that
    // returns false.
    bool ConfirmReplacingChanges() override {
        shown << QStringLiteral("question");
        return answer;
    }
    void ShowWarning(const std::string& text) override { shown << QString::fromStdString(text); }
};

// join() puts the line end only between the lines; the last one gets its own, as in a whole file:
// {"a", "b"} gives "a\r\nb\r\n".
QByteArray crlf(const QList<QByteArray>& lines) {
    return lines.join("\r\n") + "\r\n";
}

// Another copy of the program that saves one line.
void saveElsewhere(const QString& sectionKeyValue) {
    // Needs exactly three parts, so neither key nor value may contain '|'.
    // "Once|Row2|02.07.2026,neu" sets Row2 in [Once].
    const QStringList w = sectionKeyValue.split('|');
    // A DataFile of its own, so the EditorFile under test can learn of this save only from the
    // file on disk.
    DataFile other(DataFileName);
    other.WriteString(w[0].toStdString(), w[1].toStdString(), w[2].toStdString());
    other.UpdateFile();
}
} // namespace

// Each test makes its own DataHome and EditorFile, so no saved data or remembered load passes from
// one to the next.
class TestEditorFile : public QObject {
    Q_OBJECT
private slots:
    // The days are held to 0 through 14, and text that is no number gives 4. The login check
    // counts as on only when AutoCheck=1 and the entry both exist; either one alone gives off.
    void load_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("entry"); // the login check's entry exists
        QTest::addColumn<int>("warningDays");
        QTest::addColumn<bool>("autoStartOn");
        QTest::addRow("no file") << QByteArray() << false << 4 << false;
        QTest::addRow("no settings") << crlf({"[Regular]", "Row1=01.01.,Neujahr"}) << true << 4 << false;
        QTest::addRow("9 days") << crlf({"[Information]", "BeforeDate=9"}) << false << 9 << false;
        QTest::addRow("20 days: 14") << crlf({"[Information]", "BeforeDate=20"}) << false << 14 << false;
        QTest::addRow("-3 days: 0") << crlf({"[Information]", "BeforeDate=-3"}) << false << 0 << false;
        QTest::addRow("no number: 4") << crlf({"[Information]", "BeforeDate=viele"}) << false << 4 << false;
        QTest::addRow("login check on") << crlf({"[Information]", "AutoCheck=1"}) << true << 4 << true;
        QTest::addRow("on, entry gone: off") << crlf({"[Information]", "AutoCheck=1"}) << false << 4 << false;
        QTest::addRow("login check off, entry there") << crlf({"[Information]", "AutoCheck=0"}) << true << 4 << false;
    }
    void load() {
        QFETCH(QByteArray, file);
        QFETCH(bool, entry);
        QFETCH(int, warningDays);
        QFETCH(bool, autoStartOn);
        DataHome home;
        // Empty bytes stand for a missing file, not for a file without content.
        if (!file.isEmpty())
            home.writeDataFile(file);
        if (entry) {
            QVERIFY(QDir().mkpath(home.configDir() + "/autostart"));
            // The entry stays empty, because the load depends on its existence and not on its
            // text. The file closes at the end of this block, before the load.
            QFile f(home.configDir() + QStringLiteral("/autostart/Ruduroz überprüfen.desktop"));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        ListsStandIn window;
        EditorFile editorFile;
        const EditorSettings settings = editorFile.Load(window);
        QCOMPARE(settings.warningDays, warningDays);
        QCOMPARE(settings.autoStartOn, autoStartOn);
        QCOMPARE(editorFile.AutoStartOn(), autoStartOn);
        // Values out of range and a vanished entry are corrected without a word to the user.
        QCOMPARE(window.shown, QStringList());
    }

    void save_writesBothListsAndTheSettings() {
        DataHome home;
        // The foreign section and the remark inside [Once] are not the editor's own, and both must
        // survive the save.
        home.writeDataFile(crlf({"[Other]", "Key=kept", "[Once]", "; Notiz", "Row1=01.07.2026,alt"}));
        ListsStandIn window;
        EditorFile editorFile;
        editorFile.Load(window);
        // The remark is not loaded as a line of the list.
        QCOMPARE(window.rows[DateList::OneTime], std::vector<std::string>{"01.07.2026,alt"});
        window.rows[DateList::Recurring] = {"24.12.,Heiligabend"};
        window.warningDays = 2;
        QVERIFY(editorFile.Save(window));
        QCOMPARE(window.shown, QStringList());
        // [Once] keeps its place in the file, while [Regular] and [Information], which it lacked,
        // are added at the end.
        QCOMPARE(home.readDataFile(),
                 crlf({"[Other]", "Key=kept", "[Once]", "; Notiz", "Row1=01.07.2026,alt", "[Regular]",
                       "Row1=24.12.,Heiligabend", "[Information]", "BeforeDate=2", "AutoCheck=0"}));
    }

    // Another copy of the program saved after the load: the save asks first, and only where
    // what it would replace changed.
    void saveOverAnotherCopysSave_data() {
        QTest::addColumn<QString>("otherWrites"); // section|key|value
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("answer");
        QTest::addRow("a list changed, replace") << "Once|Row2|02.07.2026,neu" << true << true;
        QTest::addRow("a list changed, keep") << "Once|Row2|02.07.2026,neu" << true << false;
        QTest::addRow("the warning days changed, keep") << "Information|BeforeDate|9" << true << false;
        QTest::addRow("the login check changed, replace") << "Information|AutoCheck|1" << true << true;
        // The editor does not replace this section, so no question comes. With the answer set to
        // no, the save can succeed only if it never asked.
        QTest::addRow("another section changed") << "Other|Key|x" << false << false;
    }
    void saveOverAnotherCopysSave() {
        QFETCH(QString, otherWrites);
        QFETCH(bool, asked);
        QFETCH(bool, answer);
        DataHome home;
        home.writeDataFile(crlf({"[Once]", "Row1=01.07.2026,alt"}));
        ListsStandIn window;
        EditorFile editorFile;
        editorFile.Load(window);
        // Has to come between Load and Save: the load fixes the state that the save compares with.
        saveElsewhere(otherWrites);
        // Taken after the other copy's save, so a declined question must leave that copy's lines
        // in place, not the older ones.
        const QByteArray before = home.readDataFile();
        window.rows[DateList::Recurring] = {"01.01.,Neujahr"};
        window.answer = answer;
        // Without a question the save goes through; with one the answer decides: asked and
        // declined gives false.
        const bool saved = !asked || answer;
        QCOMPARE(editorFile.Save(window), saved);
        QCOMPARE(window.shown, asked ? QStringList{"question"} : QStringList());
        if (saved)
            QVERIFY(home.readDataFile().contains("[Regular]\r\nRow1=01.01.,Neujahr\r\n"));
        else
            QCOMPARE(home.readDataFile(), before);
    }

    // A copy of the program that saves between the look and the write makes the attempt fail;
    // the next one looks again, and asks only where the lists or settings changed.
    void anotherCopySavingDuringTheSave_data() {
        // A save makes at most ten attempts. Nine interruptions leave the tenth free to succeed;
        // with 100 the tenth fails too and the save gives up.
        QTest::addColumn<int>("interruptions");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("saved");
        QTest::addRow("once") << 1 << 2 << true;
        QTest::addRow("nine times") << 9 << 10 << true;
        QTest::addRow("at every look") << 100 << 10 << false;
    }
    void anotherCopySavingDuringTheSave() {
        QFETCH(int, interruptions);
        QFETCH(int, attempts);
        QFETCH(bool, saved);
        DataHome home;
        ListsStandIn window;
        EditorFile editorFile;
        editorFile.Load(window);
        window.rows[DateList::Recurring] = {"01.01.,Neujahr"};
        // Each interruption writes a new value, so the file really differs every time. With one
        // interruption, attempt 1 is disturbed (1 <= 1) and attempt 2 is not. The section is a
        // foreign one, so no question may come up.
        window.beforeWrite = [&window, interruptions] {
            if (window.writes <= interruptions)
                saveElsewhere("Other|Key|" + QString::number(window.writes));
        };
        QString error;
        try {
            // Giving up arrives as an exception; a false result belongs to a declined question and
            // would fail the test here.
            QVERIFY(editorFile.Save(window));
        } catch (const EIniFileException& e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(window.writes, attempts);
        QCOMPARE(window.shown, QStringList());
        QCOMPARE(error, saved ? QString() : "Unable to write to " + home.dataFile());
        QCOMPARE(home.readDataFile().contains("Row1=01.01.,Neujahr"), saved);
    }

    // A list that does not load whole is named at the load and at the save, and its lines stay.
    void listThatDidNotLoad_warnedAndNeverWritten() {
        DataHome home;
        const QByteArray regular = "[Regular]\r\nRow1=01.01.,Neujahr\r\n";
        home.writeDataFile(regular + "[Once]\r\nRow1=01.07.2026,alt\r\n");
        ListsStandIn window;
        window.refuseLoad = true;
        EditorFile editorFile;
        // The refusal must not leave Load as an exception: it becomes a warning, and the other
        // list still loads.
        editorFile.Load(window);
        QCOMPARE(window.shown, QStringList{"Die Liste „Regelmäßige Ruduroz“ konnte nicht geladen werden und wird beim "
                                           "Beenden nicht gespeichert.\n\nGrid too large for operation"});
        QVERIFY(!editorFile.ListLoaded(DateList::Recurring));
        QVERIFY(editorFile.ListLoaded(DateList::OneTime));
        // Emptied so that the next comparison sees only what the save shows.
        window.shown.clear();
        // Rows that differ from the file, so that writing them by mistake would show in the data
        // file.
        window.rows[DateList::Recurring] = {"02.02.,nicht gespeichert"};
        window.rows[DateList::OneTime] = {"01.07.2026,neu"};
        // Leaving out a list still counts as a successful save.
        QVERIFY(editorFile.Save(window));
        QCOMPARE(window.shown, QStringList{"Die Liste „Regelmäßige Ruduroz“ wird nicht gespeichert, weil sie nicht "
                                           "vollständig geladen werden konnte."});
        QCOMPARE(home.readDataFile(), regular + "[Once]\r\nRow1=01.07.2026,neu\r\n[Information]\r\nBeforeDate=4\r\n"
                                                "AutoCheck=0\r\n");
    }

    // The login check that cannot follow the box is named, and the save goes on.
    void loginCheckThatCannotBeMade_warnedAndSaved() {
        DataHome home;
        SystemctlStandIn systemctl;
        QVERIFY(QDir().mkpath(home.configDir()));
        QFile blocker(home.configDir() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a plain file where the folder must be
        blocker.close();
        ListsStandIn window;
        EditorFile editorFile;
        editorFile.Load(window);
        // Ticked only after the load, as a user would do it, so the save has to make the entry.
        window.autoStart = true;
        QVERIFY(editorFile.Save(window));
        QCOMPARE(window.shown, QStringList{"Der Autostart-Eintrag „" + home.configDir() +
                                           "/autostart/Ruduroz überprüfen.desktop“ konnte nicht angelegt werden: "
                                           "Ist kein Verzeichnis."});
        // With the entry failed, the daily check is not set up either.
        QCOMPARE(systemctl.takeCalls(), QStringList());
        // The wish is stored although no entry exists; as the load rows show, such a file opens
        // with the box off.
        QVERIFY(home.readDataFile().contains("AutoCheck=1\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestEditorFile)
#include "tst_EditorFile.moc"
