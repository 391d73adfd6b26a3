// The exchange against real programs of Debian: vCards from abook and python3-vobject, events
// written by khal, and the export read by khal and python3-icalendar. A program that is missing
// skips its case.
#include "DataHome.h"

#include "core/exchange/Calendar.h"
#include "core/exchange/VCardReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
// Feeds ReadVCards and ReadCalendar with output of abook, python3-vobject and khal, and has khal
// and python3-icalendar read a calendar file that the program under test wrote. Each case first
// looks for its tools and skips when one is absent, then starts them through run(), requires exit
// code 0 and compares plain text lines. Imports go through rowsOf(), which turns a result into a
// list that QCOMPARE can print. The cases share one DataHome, so a case keeps to file and folder
// names of its own below its root.
struct Output {
    // run() overwrites this: the program's own code after a normal exit, -2 after a crash or a
    // kill. The cases only ask whether it is 0.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end and collects both output channels. It blocks for up to 60 seconds,
// then kills the process, which then reports -2, so a hanging tool fails its case instead of
// stopping the whole test run.
Output run(const QString& program, const QStringList& args, const QByteArray& input = {}) {
    QProcess process;
    process.start(program, args);
    process.write(input);
    // Signals end of input. A program that reads its standard input to the end would otherwise
    // wait until the time limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        // The second wait lets the kill take effect, so that exitStatus() below is CrashExit and
        // the process is gone before its QProcess is destroyed.
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Writes each row as list, date and text, such as "R 15.12.1956|Geburtstag Jürgen Müller". The
// leading R or O makes a row that landed in the wrong list fail the comparison too.
QStringList rowsOf(const ImportResult& result) {
    QStringList rows;
    for (const ImportedRow& row : result.rows)
        rows << QString::fromStdString((row.list == DateList::Recurring ? "R " : "O ") + row.date + "|" + row.text);
    return rows;
}

// A fixed path rather than a search in PATH: the python3-* packages of Debian install for this
// interpreter, and a virtual environment earlier in PATH might not see them.
const char* const Python = "/usr/bin/python3";

// Tries the import in a fresh interpreter, since Python exits with a non-zero code when a module
// is not found. The check for the file comes first, so nothing is started where there is no such
// interpreter.
bool pythonHas(const char* module) {
    return QFile::exists(QString::fromLatin1(Python)) &&
           run(QString::fromLatin1(Python), {QStringLiteral("-c"), QStringLiteral("import ") + QLatin1String(module)})
                   .exitCode == 0;
}

// A khal of its own: one local calendar below `root`.
QString khalConfig(const QString& root) {
    // Creates `root` as well as the calendar folder; QFile could not create the configuration in a
    // folder that does not exist.
    QDir().mkpath(root + QStringLiteral("/cal"));
    // The formats matter to the callers: dateformat has no year, so the list in
    // exportReadByOtherPrograms shows "28.02.", while new events are given with their year. The
    // fixed time zone keeps times such as 14:30 independent of the machine's own zone.
    const QString config = root + QStringLiteral("/khal.conf");
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
        file.write("[calendars]\n[[cal]]\npath = " + root.toUtf8() +
                   "/cal\n[locale]\ntimeformat = %H:%M\ndateformat = %d.%m.\nlongdateformat = %d.%m.%Y\n"
                   "datetimeformat = %d.%m. %H:%M\nlongdatetimeformat = %d.%m.%Y %H:%M\n"
                   "default_timezone = Europe/Berlin\nlocal_timezone = Europe/Berlin\n"
                   "[default]\ndefault_calendar = cal\n");
    // The file is closed, and so written out, when `file` is destroyed on return, before a caller
    // starts khal with this path.
    return config;
}

// khal keeps one file per event, so the result is several complete calendars one after another,
// and ReadCalendar has to take them as one input. Their order follows the file names, not the
// order in which the events were made.
QByteArray calendarFiles(const QString& folder) {
    QByteArray all;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name)) {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}
} // namespace

class TestRealPrograms : public QObject {
    Q_OBJECT

    DataHome home_;

private slots:
    // abook's anniversary field arrives as a birthday. The three entries cover a full date, a date
    // without a year ("--03-01" becomes "01.03.") and no date at all.
    void abookVCards() {
        const QString abook = QStandardPaths::findExecutable(QStringLiteral("abook"));
        if (abook.isEmpty())
            QSKIP("abook is not installed");
        const QString book = home_.root() + QStringLiteral("/addressbook");
        QFile file(book);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[format]\nprogram=abook\nversion=0.6.1\n\n[0]\nname=Jürgen Müller\nemail=j@example.org\n"
                   "anniversary=1956-12-15\n\n[1]\nname=Eva\nanniversary=--03-01\n\n[2]\nname=Otto\n");
        // Writes the buffered text to disk before abook opens the same file.
        file.close();
        const Output vcards = run(
            abook, {"--convert", "--informat", "abook", "--infile", book, "--outformat", "vcard", "--outfile", "-"});
        QCOMPARE(vcards.exitCode, 0);
        const ImportResult result = ReadVCards(vcards.out.toStdString());
        QCOMPARE(rowsOf(result), QStringList({QString::fromUtf8("R 15.12.1956|Geburtstag Jürgen Müller"),
                                              QStringLiteral("R 01.03.|Geburtstag Eva")}));
        // Otto has no date, so he gives no row but is counted as skipped.
        QCOMPARE(int(result.skipped.size()), 1);
    }

    // The second name holds a comma and a semicolon, which vobject escapes, so it only comes back
    // whole if the reader undoes the escapes. The long note is there to make vobject fold a line.
    void vobjectVCards() {
        if (!pythonHas("vobject"))
            QSKIP("python3-vobject is not installed");
        const Output vcards = run(QString::fromLatin1(Python), {QStringLiteral("-c"), QString::fromUtf8(R"(
import vobject, sys
out = ''
for fn, family, given, bday in (('Jürgen Müller', 'Müller', 'Jürgen', '1956-12-15'),
                                ('Anna, die Große; Berg', 'Berg', 'Anna', '--0301')):
    c = vobject.vCard()
    c.add('fn').value = fn
    c.add('n').value = vobject.vcard.Name(family=family, given=given)
    c.add('bday').value = bday
    c.add('note').value = 'Eine lange Notiz, die über mehr als fünfundsiebzig Zeichen geht und darum gefaltet wird.'
    out += c.serialize()
sys.stdout.buffer.write(out.encode('utf-8'))
)")});
        QCOMPARE(vcards.exitCode, 0);
        // Makes sure that the input really has a folded line, a line break followed by a blank.
        // Without one the case would pass without testing the unfolding.
        QVERIFY(vcards.out.contains("\r\n "));
        QCOMPARE(rowsOf(ReadVCards(vcards.out.toStdString())),
                 QStringList({QString::fromUtf8("R 15.12.1956|Geburtstag Jürgen Müller"),
                              QString::fromUtf8("R 01.03.|Geburtstag Anna, die Große; Berg")}));
    }

    // Covers a single event, a yearly one and a weekly one. The start time is appended to the
    // text, as in "Zahnarzt Dr. Weiß, 14:30"; the end time 15:30 is dropped.
    void khalEvents() {
        const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
        if (khal.isEmpty())
            QSKIP("khal is not installed");
        const QString config = khalConfig(home_.root() + QStringLiteral("/khal"));
        QCOMPARE(run(khal, {"-c", config, "new", "20.03.2027", "14:30", "15:30", "Zahnarzt Dr. Weiß"}).exitCode, 0);
        QCOMPARE(run(khal, {"-c", config, "new", "-r", "yearly", "10.05.2027", "18:00", "Hochzeitstag"}).exitCode, 0);
        QCOMPARE(run(khal, {"-c", config, "new", "-r", "weekly", "11.05.2027", "18:00", "Sport"}).exitCode, 0);
        const ImportResult result =
            ReadCalendar(calendarFiles(home_.root() + QStringLiteral("/khal/cal")).toStdString());
        QStringList rows = rowsOf(result);
        // Removes the dependence on khal's file names. "O" sorts before "R", so the single event
        // comes first.
        rows.sort();
        QCOMPARE(rows, QStringList({QStringLiteral("O 20.03.2027|Zahnarzt Dr. Weiß, 14:30"),
                                    QStringLiteral("R 10.05.2027|Hochzeitstag, 18:00")}));
        // The weekly "Sport" fits neither the yearly nor the single dates and is skipped.
        QCOMPARE(int(result.skipped.size()), 1);
    }

    // khal shows the export as the lists have it; python3-icalendar reads each event.
    void exportReadByOtherPrograms() {
        const QString khal = QStandardPaths::findExecutable(QStringLiteral("khal"));
        if (khal.isEmpty() || !pythonHas("icalendar"))
            QSKIP("khal or python3-icalendar is not installed");
        // The texts contain commas and a semicolon on purpose. Only the first comma of a row
        // separates date and text: "15.03.2027,Zahnarzt, 10 Uhr" has the text "Zahnarzt, 10 Uhr".
        home_.writeLines({"[Regular]", "Row1=24.12.,Heiligabend", "Row2=16.12.1956,Geburtstag Anna; Müller, Jürgen",
                          "Row3=29.02.,Schalttag", "[Once]", "Row1=15.03.2027,Zahnarzt, 10 Uhr", "[Information]",
                          "BeforeDate=4"});
        const QString ics = home_.root() + QStringLiteral("/export.ics");
        QCOMPARE(run(QStringLiteral(RUDUROZ_BIN), {"--export", ics}).exitCode, 0);

        const QString config = khalConfig(home_.root() + QStringLiteral("/khal2"));
        QCOMPARE(run(khal, {"-c", config, "import", "--batch", ics}).exitCode, 0);
        // The range covers 2027, a common year, and 2028, a leap year. The empty day format
        // suppresses the heading khal prints for each day, which would add lines to the
        // comparison.
        const Output list = run(khal, {"-c", config, "list", "--format", "{start-date} {title}", "--day-format", "",
                                       "01.01.2027", "31.12.2028"});
        QCOMPARE(list.exitCode, 0);
        // Four lines for 2027 and three for 2028, as the dentist occurs once. The row for 29.02.
        // shows up on 28.02. in 2027 and on 29.02. in 2028.
        QCOMPARE(QString::fromUtf8(list.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"28.02. Schalttag", "15.03. Zahnarzt, 10 Uhr", "16.12. Geburtstag Anna; Müller, Jürgen",
                              "24.12. Heiligabend", "29.02. Schalttag", "16.12. Geburtstag Anna; Müller, Jürgen",
                              "24.12. Heiligabend"}));

        // Prints summary, start, frequency and the alarm's offset in days for each event. An event
        // without an alarm makes alarm[0] raise an error, which shows as a non-zero exit code.
        const Output parsed = run(QString::fromLatin1(Python), {QStringLiteral("-c"), QStringLiteral(R"(
import icalendar, sys
c = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
for e in c.walk('VEVENT'):
    rule = e.get('RRULE')
    alarm = [a['TRIGGER'].dt.days for a in e.walk('VALARM')]
    print(e['SUMMARY'], e['DTSTART'].dt, rule['FREQ'][0] if rule else '-', alarm[0])
)"),
                                                                ics});
        QCOMPARE(parsed.exitCode, 0);
        // BeforeDate=4 turns into the offset -4. A yearly row without a year starts in the current
        // year, but 29.02. needs a year that has this day: 2027 / 4 * 4 is 2024 in whole numbers.
        QCOMPARE(QString::fromUtf8(parsed.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 QStringList({"Heiligabend " + QString::number(QDate::currentDate().year()) + "-12-24 YEARLY -4",
                              QString::fromUtf8("Geburtstag Anna; Müller, Jürgen 1956-12-16 YEARLY -4"),
                              "Schalttag " + QString::number(QDate::currentDate().year() / 4 * 4) + "-02-29 YEARLY -4",
                              "Zahnarzt, 10 Uhr 2027-03-15 - -4"}));
    }
};

QTEST_GUILESS_MAIN(TestRealPrograms)
#include "tst_RealPrograms.moc"
