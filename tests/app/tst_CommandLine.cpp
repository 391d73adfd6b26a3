// The modes without a window, as the whole program: ruduroz --list, --export and --help with a
// private data home, their output and exit codes.
#include "DataHome.h"

#include "core/exchange/Calendar.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
// Rows are placed relative to today, since the program compares them with the real date.
QByteArray date(int offsetDays, const char* format = "dd.MM.yyyy") {
    return QDate::currentDate().addDays(offsetDays).toString(QLatin1String(format)).toLatin1();
}

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the 1 taken off for the index.
QByteArray weekday(int offsetDays) {
    static const char* const names[] = {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"};
    return names[QDate::currentDate().addDays(offsetDays).dayOfWeek() - 1];
}

// What one run left behind. An exit code of -1 means that it did not end in time and -2 that it
// crashed, so neither matches an expected code.
struct Result {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Result run(const QStringList& args, const QStringList& environment = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first "=" only, so a value may itself contain one.
    for (const QString& pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    // Removed after the additions, so every run goes without a display and a mode that needed a
    // window would be noticed.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(RUDUROZ_BIN), args);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A file that cannot be opened gives the same empty result as an empty one, so a test should also
// check for contents it expects.
QByteArray readFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The export without its time stamps, which differ from one export to the next.
QByteArray withoutStamps(QByteArray text) {
    // Splitting at the line feed leaves each carriage return on its line, so the joined text keeps
    // its CRLF endings.
    QList<QByteArray> lines = text.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith("DTSTAMP:"); });
    return lines.join('\n');
}
} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void help() {
        const Result result = run({QStringLiteral("--help")});
        QCOMPARE(result.exitCode, 0);
        for (const char* mode : {"ruduroz /t", "ruduroz --list [TAGE] [--json]", "ruduroz --export DATEI",
                                 "ruduroz --help", "öffnet den Editor"})
            QVERIFY2(result.out.contains(mode), mode);
        QCOMPARE(result.err, QByteArray());
    }

    void badCalls_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::addRow("unknown option") << QStringList{"--bogus"} << QByteArray("Unbekannte Option „--bogus“.");
        QTest::addRow("days not a number")
            << QStringList{"--list", "x"} << QByteArray("--list versteht „x“ nicht: erlaubt sind TAGE und --json.");
        // A negative number is refused as an argument that is not understood, whereas 367 below is
        // read as a number and refused for its range. The two cases therefore have different
        // messages.
        QTest::addRow("negative days") << QStringList{"--list", "-1"}
                                       << QByteArray("--list versteht „-1“ nicht: erlaubt sind TAGE und --json.");
        QTest::addRow("too many days") << QStringList{"--list", "367"}
                                       << QByteArray("TAGE muss eine Zahl von 0 bis 366 sein, nicht „367“.");
        // After one number has been taken, a second is no longer understood, and the message names
        // the second one.
        QTest::addRow("days twice") << QStringList{"--list", "1", "2"}
                                    << QByteArray("--list versteht „2“ nicht: erlaubt sind TAGE und --json.");
        QTest::addRow("json twice") << QStringList{"--list", "--json", "--json"}
                                    << QByteArray("--list versteht „--json“ nicht: erlaubt sind TAGE und --json.");
        QTest::addRow("export without file")
            << QStringList{"--export"} << QByteArray("--export braucht den Namen der Datei, die es schreiben soll.");
        QTest::addRow("export with two files")
            << QStringList{"--export", "a.ics", "b.ics"} << QByteArray("--export nimmt genau eine DATEI.");
        QTest::addRow("help with more") << QStringList{"--help", "x"}
                                        << QByteArray("--help nimmt keine weiteren Angaben.");
    }

    void badCalls() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        DataHome home;
        const Result result = run(args);
        // Exit code 2 marks a wrong call, as opposed to 1 for a failure while working. Standard
        // output stays empty, so a script reading it gets no stray text.
        QCOMPARE(result.exitCode, 2);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, "Ruduroz: " + message + "\nruduroz --help zeigt alle Aufrufe.\n");
    }

    void listsWhatIsDueByDate() {
        DataHome home;
        // The age belongs to the year of the due day, not of today: on 30 December the day after
        // next already lies in the new year, and the count is one higher.
        const int age = QDate::currentDate().addDays(2).year() - 1956;
        // The rows are out of date order on purpose, so the sorted output proves the sorting.
        // BeforeDate=5 still includes the fifth day. Yesterday's yearly row and the one 40 days
        // ahead must not appear.
        home.writeLines({"[Regular]", "Row1=" + date(5, "dd.MM.") + ",Heiligabend",
                         "Row2=" + date(2, "dd.MM.") + "1956,Geburtstag Anna",
                         "Row3=" + date(-1, "dd.MM.") + ",Gestern", "[Once]", "Row1=" + date(0) + ",Zahnarzt, 10 Uhr",
                         "Row2=" + date(40) + ",Fern", "[Information]", "BeforeDate=5"});
        const Result result = run({QStringLiteral("--list")});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, date(0) + " " + weekday(0) + " Zahnarzt, 10 Uhr\n" + date(2) + " " + weekday(2) +
                                 " Geburtstag Anna (" + QByteArray::number(age) + " Jahre)\n" + date(5) + " " +
                                 weekday(5) + " Heiligabend\n");
        QCOMPARE(result.err, QByteArray());

        // The explicit 2 takes precedence over BeforeDate=5, so the row in five days drops out
        // while the one in exactly two days stays.
        const Result json = run({QStringLiteral("--list"), QStringLiteral("--json"), QStringLiteral("2")});
        QCOMPARE(json.exitCode, 0);
        // The age is a field of its own here instead of being part of the text, and it is present
        // only for the row that has a year.
        QCOMPARE(json.out, "[{\"date\": \"" + date(0, "yyyy-MM-dd") + "\", \"weekday\": \"" + weekday(0) +
                               "\", \"text\": \"Zahnarzt, 10 Uhr\"},\n {\"date\": \"" + date(2, "yyyy-MM-dd") +
                               "\", \"weekday\": \"" + weekday(2) +
                               "\", \"text\": \"Geburtstag Anna\", \"years\": " + QByteArray::number(age) + "}]\n");
    }

    void nothingDuePrintsNothing() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=" + date(3, "dd.MM.") + ",Später", "[Information]", "BeforeDate=2"});
        const Result result = run({QStringLiteral("--list")});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.err, QByteArray());
        // With --json an empty result is still a valid document, an empty array, where the plain
        // list prints nothing.
        QCOMPARE(run({QStringLiteral("--list"), QStringLiteral("--json")}).out, QByteArray("[]\n"));
        // No data file at all: nothing is due, and none is created.
        DataHome empty;
        QCOMPARE(run({QStringLiteral("--list")}).exitCode, 0);
        QVERIFY(!QFile::exists(empty.dataFile()));
    }

    void unreadableDataFileFails() {
        DataHome home;
        QDir().mkpath(home.dataFile()); // a folder where the file should be
        const Result result = run({QStringLiteral("--list")});
        QCOMPARE(result.exitCode, 1);
        QCOMPARE(result.out, QByteArray());
        QVERIFY2(result.err.startsWith("Ruduroz: ") && result.err.contains("ZAVTerm.ini"), result.err.constData());
        // The export fails in the same way and must not leave an empty or partial calendar behind.
        QCOMPARE(run({QStringLiteral("--export"), home.root() + QStringLiteral("/x.ics")}).exitCode, 1);
        QVERIFY(!QFile::exists(home.root() + QStringLiteral("/x.ics")));
    }

    // The list and the export must cost no more than the login check: neither Qt nor, for the
    // list, the calendar library with ICU is loaded.
    void loadsNoQt() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=" + date(0, "dd.MM.") + ",Heute"});
        // LD_DEBUG=libs makes the loader report its library search on standard error, so the names
        // are looked for in err.
        const Result list = run({QStringLiteral("--list")}, {QStringLiteral("LD_DEBUG=libs")});
        QCOMPARE(list.exitCode, 0);
        // Finding the core library proves that the trace was written. Without it the checks for
        // absent names would mean nothing.
        QVERIFY(list.err.contains("libRudurozCore"));
        QVERIFY(!list.err.contains("libQt6"));
        QVERIFY(!list.err.contains("libical"));
        const Result exported = run({QStringLiteral("--export"), home.root() + QStringLiteral("/a.ics")},
                                    {QStringLiteral("LD_DEBUG=libs")});
        QCOMPARE(exported.exitCode, 0);
        QVERIFY(!exported.err.contains("libQt6"));
    }

    // Export, read the export into an empty data file, export that: the same lists come back.
    void exportRoundTrip() {
        DataHome home;
        // The rows cover a date without a year, one with a year, the leap day and a text with
        // comma, semicolon, backslash and quote, some of which iCalendar has to escape.
        home.writeLines({"[Regular]", "Row1=24.12.,Heiligabend", "Row2=15.12.1956,Geburtstag Jürgen",
                         "Row3=29.02.,Schalttag", "[Once]", "Row1=15.03.2031,Zahnarzt, 10 Uhr; mit \\ und \"",
                         "[Information]", "BeforeDate=3"});
        const QString first = home.root() + QStringLiteral("/first.ics");
        QCOMPARE(run({QStringLiteral("--export"), first}).exitCode, 0);
        const QByteArray exported = readFile(first);
        // The warning time of three days travels as an alarm, and -P3D means three days before the
        // event.
        QVERIFY(exported.contains("TRIGGER:-P3D\r\n"));

        const ImportResult imported = ReadCalendar(exported.toStdString());
        QCOMPARE(int(imported.skipped.size()), 0);
        DataHome again;
        QList<QByteArray> lines;
        for (DateList list : {DateList::Recurring, DateList::OneTime}) {
            lines << (list == DateList::Recurring ? "[Regular]" : "[Once]");
            // The count restarts for each list because the Row keys are numbered per section.
            int n = 0;
            for (const ImportedRow& row : imported.rows)
                if (row.list == list)
                    lines << "Row" + QByteArray::number(++n) + "=" +
                                 QByteArray::fromStdString(row.date + "," + row.text);
        }
        lines << "[Information]"
              << "BeforeDate=3";
        again.writeLines(lines);
        // Comparing the rebuilt file first shows that the import lost nothing, so a difference in
        // the second export could only come from exporting.
        QCOMPARE(again.readDataFile(), home.readDataFile());
        const QString second = again.root() + QStringLiteral("/second.ics");
        QCOMPARE(run({QStringLiteral("--export"), second}).exitCode, 0);
        QCOMPARE(withoutStamps(readFile(second)), withoutStamps(exported));
    }

    void exportToAFolderThatIsMissing() {
        DataHome home;
        home.writeLines({"[Regular]", "Row1=24.12.,Heiligabend"});
        // The missing parent folders are not created for the user: the export ends with 1 and a
        // message about the file.
        const Result result = run({QStringLiteral("--export"), home.root() + QStringLiteral("/no/such/a.ics")});
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.startsWith("Ruduroz: Die Datei „"), result.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
