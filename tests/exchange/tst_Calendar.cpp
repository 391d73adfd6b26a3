// Both lists as an iCalendar file and back, events as other calendars write them, and files that
// cannot be read.
#include "core/exchange/Calendar.h"
#include "core/text/Utf8.h"

#include <QTest>

using namespace std::chrono;

// Makes the vector a type that QVariant can hold, which the data columns and QFETCH depend on.
Q_DECLARE_METATYPE(std::vector<ImportedRow>)

namespace {
// Passed to WriteCalendar instead of the real date, so the year chosen for dates without one stays
// the same whenever the test runs.
const year_month_day Today2026 = 2026y / December / 15d;
const system_clock::time_point Stamp = sys_days(2026y / December / 15d) + hours(9);

ImportedRow recurring(const char* date, const char* text) {
    return {DateList::Recurring, date, text};
}
ImportedRow once(const char* date, const char* text) {
    return {DateList::OneTime, date, text};
}

// Turns rows into text such as "R 15.12.1956|Geburtstag Anna", so that a failed QCOMPARE shows the
// difference. Order and duplicates are kept and therefore count in each comparison.
QStringList rowsOf(const std::vector<ImportedRow>& rows) {
    QStringList out;
    for (const ImportedRow& row : rows)
        out << QString::fromStdString((row.list == DateList::Recurring ? "R " : "O ") + row.date + "|" + row.text);
    return out;
}

QByteArray calendar(const QByteArray& events) {
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//khal//EN\r\n" + events + "END:VCALENDAR\r\n";
    return text;
}

// Looks at the lines as they stand in the file, without joining folded ones. A continuation starts
// with a blank and so is not found under a property name.
QStringList linesOf(const std::string& text, const char* name) {
    QStringList found;
    for (const QString& line : QString::fromStdString(text).split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String(name)))
            found << line;
    return found;
}
} // namespace

class TestCalendar : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<std::vector<ImportedRow>>("rows");
        QTest::addRow("recurring with year") << std::vector{recurring("15.12.1956", "Geburtstag Anna")};
        // The export has to write some year into DTSTART, yet the row must come back without one.
        // Reading DTSTART alone would give 24.12.2026, so the file must also carry the fact that
        // the year is not part of the date.
        QTest::addRow("recurring without year") << std::vector{recurring("24.12.", "Heiligabend")};
        QTest::addRow("29 February without year") << std::vector{recurring("29.02.", "Schalttag")};
        QTest::addRow("29 February with year") << std::vector{recurring("29.02.1980", "Geburtstag Leo")};
        QTest::addRow("one-time") << std::vector{once("15.03.2027", "Zahnarzt, 10 Uhr")};
        // Semicolon, comma and backslash have a meaning of their own in iCalendar text and need
        // escaping. The second row is longer than 75 octets, so it also has to survive folding and
        // unfolding.
        QTest::addRow("texts to escape") << std::vector{once("01.01.2027", "a;b,c\\d: \"e\" Grüße € 日本"),
                                                        recurring("02.02.", std::string(200, 'x').append("ü").c_str())};
        // Equal rows are separate events: all three must come back, in the same order.
        QTest::addRow("both lists, twice the same row") << std::vector{
            recurring("01.05.", "Maifeier"), recurring("01.05.", "Maifeier"), once("01.05.2027", "Maifeier")};
    }

    void roundTrip() {
        QFETCH(std::vector<ImportedRow>, rows);
        const CalendarExport exported = WriteCalendar(rows, 4, Today2026, Stamp);
        // Checked before the rows, so that a row the export refused shows up as such and not as a
        // reading error.
        QCOMPARE(int(exported.skipped.size()), 0);
        QCOMPARE(rowsOf(ReadCalendar(exported.text).rows), rowsOf(rows));
    }

    // What a calendar program needs: CR LF, lines of at most 75 octets, UTF-8, all-day events
    // with an alarm as many days ahead as the warning days.
    void exportForm() {
        // The rows cover a date without year, a two-digit year and a summary too long for one
        // line: "SUMMARY:" and the text take 8 + 108 = 116 octets, as ü and ß need two each.
        const std::vector rows{recurring("24.12.", "Heiligabend"), recurring("15.12.56", "Geburtstag Anna"),
                               once("15.03.2027", std::string(100, 'a').append(" Grüße").c_str())};
        const std::string text = WriteCalendar(rows, 3, Today2026, Stamp).text;
        // Covers folding too: a line break set between the two bytes of a ü would make the text
        // invalid.
        QVERIFY(IsValidUtf8(text));
        QVERIFY(text.size() > 2 && text.substr(text.size() - 2) == "\r\n");
        // Walks from one CR LF to the next. The length is measured in bytes without the line end,
        // and begin skips its two characters, so the loop ends exactly behind the last one.
        for (std::size_t begin = 0; begin < text.size();) {
            const std::size_t end = text.find("\r\n", begin);
            QVERIFY2(end != std::string::npos, "a line without CR LF");
            QVERIFY2(end - begin <= 75, text.substr(begin, end - begin).c_str());
            // The search above stops only at the pair CR LF, so a single LF would otherwise hide
            // inside a line.
            QVERIFY(text.substr(begin, end - begin).find('\n') == std::string::npos);
            begin = end + 2;
        }
        // 24.12. has no year and gets 2026, because that day is still ahead of 15 December 2026.
        // The typed year 56 is written as 1956.
        QCOMPARE(linesOf(text, "DTSTART"), QStringList({"DTSTART;VALUE=DATE:20261224", "DTSTART;VALUE=DATE:19561215",
                                                        "DTSTART;VALUE=DATE:20270315"}));
        // The end of an all-day event is exclusive in iCalendar, so a one-day event on the 24th
        // ends on the 25th.
        QCOMPARE(linesOf(text, "DTEND"),
                 QStringList({"DTEND;VALUE=DATE:20261225", "DTEND;VALUE=DATE:19561216", "DTEND;VALUE=DATE:20270316"}));
        // Only the two recurring rows have a rule; the one-time row must not add a third.
        QCOMPARE(linesOf(text, "RRULE"), QStringList({"RRULE:FREQ=YEARLY", "RRULE:FREQ=YEARLY"}));
        QCOMPARE(linesOf(text, "TRIGGER"), QStringList({"TRIGGER:-P3D", "TRIGGER:-P3D", "TRIGGER:-P3D"}));
        QCOMPARE(linesOf(text, "VERSION"), QStringList{"VERSION:2.0"});
    }

    // A calendar that imports the file again must update its events, not double them.
    void uidsStayTheSame() {
        // The first two rows are equal on purpose: their UIDs must differ from each other and
        // still be the same in each export.
        const std::vector rows{recurring("24.12.", "Heiligabend"), recurring("24.12.", "Heiligabend"),
                               once("15.03.2027", "Zahnarzt")};
        const QStringList first = linesOf(WriteCalendar(rows, 4, Today2026, Stamp).text, "UID");
        // Warning days, current date and time stamp all change, and the new date lies in another
        // year. None of them may enter the UID, or an importing calendar would take the event for
        // a new one.
        const QStringList later = linesOf(WriteCalendar(rows, 1, 2027y / January / 3d, Stamp + days(19)).text, "UID");
        QCOMPARE(later, first);
        QCOMPARE(first.size(), 3);
        // The set drops duplicates, so three entries mean that the two equal rows have different
        // UIDs.
        QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), 3);
    }

    void unreadableDateIsLeftOut() {
        const CalendarExport exported =
            WriteCalendar({recurring("31.02.", "Nie"), once("01.01.2027", "Neujahr")}, 4, Today2026, Stamp);
        // 31 February does not exist. The row is reported in skipped and the rest of the export
        // goes on without it.
        QCOMPARE(int(exported.skipped.size()), 1);
        QCOMPARE(rowsOf(ReadCalendar(exported.text).rows), QStringList{"O 01.01.2027|Neujahr"});
    }

    void imports_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows");
        // Counts the events that were left out and reported, as opposed to components that are
        // passed over silently.
        QTest::addColumn<int>("skipped");
        QTest::addRow("all-day") << calendar("BEGIN:VEVENT\r\nUID:1\r\nDTSTART;VALUE=DATE:20270315\r\n"
                                             "SUMMARY:Zahnarzt\r\nEND:VEVENT\r\n")
                                 << QStringList{"O 15.03.2027|Zahnarzt"} << 0;
        // The time zone block has a DTSTART of its own, which must not become an appointment. The
        // event keeps its day and the 22:30 of its own zone, with no conversion to local time, and
        // the time is added to the text.
        QTest::addRow("timed in its own zone")
            << calendar("BEGIN:VTIMEZONE\r\nTZID:America/New_York\r\nBEGIN:STANDARD\r\nDTSTART:19701101T020000\r\n"
                        "TZOFFSETFROM:-0400\r\nTZOFFSETTO:-0500\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
                        "BEGIN:VEVENT\r\nUID:2\r\nDTSTART;TZID=America/New_York:20270315T223000\r\n"
                        "SUMMARY:Anruf\r\nEND:VEVENT\r\n")
            << QStringList{"O 15.03.2027|Anruf, 22:30"} << 0;
        QTest::addRow("floating") << calendar("BEGIN:VEVENT\r\nUID:3\r\nDTSTART:20270315T143000\r\n"
                                              "SUMMARY:Zahnarzt\r\nEND:VEVENT\r\n")
                                  << QStringList{"O 15.03.2027|Zahnarzt, 14:30"} << 0;
        // 23:30 UTC on 31 December is 00:30 on 1 January one hour further east, so day, month and
        // year all move. The expected row holds for a local clock one hour ahead of UTC in winter.
        QTest::addRow("UTC, on the local clock")
            << calendar("BEGIN:VEVENT\r\nUID:4\r\nDTSTART:20261231T233000Z\r\nSUMMARY:Feuerwerk\r\nEND:VEVENT\r\n")
            << QStringList{"O 01.01.2027|Feuerwerk, 00:30"} << 0;
        QTest::addRow("yearly") << calendar("BEGIN:VEVENT\r\nUID:5\r\nDTSTART;VALUE=DATE:19561215\r\n"
                                            "RRULE:FREQ=YEARLY\r\nSUMMARY:Geburtstag Anna\r\nEND:VEVENT\r\n")
                                << QStringList{"R 15.12.1956|Geburtstag Anna"} << 0;
        // Names and values count in either case. Unfolding removes the line break and the one
        // blank after it, so the blank before the break is the one left between "Anna;" and "und".
        // BYMONTH=12 only repeats the month of the start, so the event still counts as plainly
        // yearly.
        QTest::addRow("yearly, lower case, folded, escaped")
            << calendar("begin:vevent\r\nuid:6\r\ndtstart;value=date:19561215\r\nrrule:freq=yearly;bymonth=12\r\n"
                        "summary:Geburtstag\\, Anna\\; \r\n und Otto\r\nend:vevent\r\n")
            << QStringList{"R 15.12.1956|Geburtstag, Anna; und Otto"} << 0;
        // Weekly, every second year and yearly on a Monday cannot be expressed as a fixed date
        // each year, so these three are skipped. The fourth event shows that reading goes on after
        // them.
        QTest::addRow("other rules are skipped")
            << calendar("BEGIN:VEVENT\r\nUID:7\r\nDTSTART:20270101T100000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Sport\r\n"
                        "END:VEVENT\r\nBEGIN:VEVENT\r\nUID:8\r\nDTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=YEARLY;"
                        "INTERVAL=2\r\n"
                        "SUMMARY:Fest\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:9\r\nDTSTART;VALUE=DATE:20270101\r\n"
                        "RRULE:FREQ=YEARLY;BYDAY=1MO\r\nSUMMARY:Montag\r\nEND:VEVENT\r\n"
                        "BEGIN:VEVENT\r\nUID:10\r\nDTSTART;VALUE=DATE:20270102\r\nSUMMARY:Bleibt\r\nEND:VEVENT\r\n")
            << QStringList{"O 02.01.2027|Bleibt"} << 3;
        // RECURRENCE-ID marks a replacement for one occurrence of a series, not an appointment of
        // its own. Both events have a usable date, so it is this mark and the status that exclude
        // them.
        QTest::addRow("a changed occurrence and a cancelled event are skipped")
            << calendar("BEGIN:VEVENT\r\nUID:11\r\nRECURRENCE-ID:20270101T100000\r\nDTSTART:20270102T100000\r\n"
                        "SUMMARY:Verschoben\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:12\r\nSTATUS:CANCELLED\r\n"
                        "DTSTART;VALUE=DATE:20270102\r\nSUMMARY:Abgesagt\r\nEND:VEVENT\r\n")
            << QStringList() << 2;
        QTest::addRow("no start") << calendar("BEGIN:VEVENT\r\nUID:13\r\nSUMMARY:Irgendwann\r\nEND:VEVENT\r\n")
                                  << QStringList() << 1;
        // The byte-order mark stands directly before BEGIN:VCALENDAR and must not become part of
        // the name. The lines end in LF alone, so the reader cannot insist on CR LF.
        QTest::addRow("LF and a byte-order mark")
            << QByteArray("\xEF\xBB\xBF"
                          "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:14\nDTSTART;VALUE=DATE:20270315\n"
                          "SUMMARY:Zahnarzt\nEND:VEVENT\nEND:VCALENDAR\n")
            << QStringList{"O 15.03.2027|Zahnarzt"} << 0;
        // The task is ignored and not reported, hence 0 skipped, unlike an event that cannot be
        // used.
        QTest::addRow("tasks are no appointments")
            << calendar("BEGIN:VTODO\r\nUID:15\r\nSUMMARY:Aufgabe\r\nEND:VTODO\r\nBEGIN:VEVENT\r\nUID:16\r\n"
                        "DTSTART;VALUE=DATE:20270315\r\nSUMMARY:Termin\r\nEND:VEVENT\r\n")
            << QStringList{"O 15.03.2027|Termin"} << 0;
    }

    void imports() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        QFETCH(int, skipped);
        const ImportResult result = ReadCalendar(file.toStdString());
        QCOMPARE(rowsOf(result.rows), rows);
        QCOMPARE(int(result.skipped.size()), skipped);
    }

    void badFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addRow("empty") << QByteArray() << "Die Datei enthält keinen Kalender (BEGIN:VCALENDAR fehlt).";
        QTest::addRow("a vCard") << QByteArray("BEGIN:VCARD\r\nFN:Anna\r\nEND:VCARD\r\n")
                                 << "Die Datei enthält keinen Kalender (BEGIN:VCALENDAR fehlt).";
        // The size is given because a plain literal would end at the first NUL: 15 characters, CR
        // LF and two NUL bytes make 19.
        QTest::addRow("binary") << QByteArray("BEGIN:VCALENDAR\r\n\0\0", 19)
                                << QString::fromUtf8("Die Datei enthält keinen Kalender, sondern Binärdaten.");
        QTest::addRow("a line without colon") << calendar("BEGIN:VEVENT\r\nDTSTART 20270101\r\nEND:VEVENT\r\n")
                                              << "Zeile 5: Diese Zeile hat keinen Namen mit Doppelpunkt vor dem Wert.";
        QTest::addRow("ends that do not match") << calendar("BEGIN:VEVENT\r\nDTSTART:20270101\r\nEND:VTODO\r\n")
                                                << "Zeile 6: END:VTODO passt nicht zu BEGIN:VEVENT aus Zeile 4.";
        QTest::addRow("cut off") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:2027")
                                 << "Zeile 3: BEGIN:VEVENT endet nicht (END:VEVENT fehlt).";
        // A message quoted the bytes of a broken name as they were, which no message box can show.
        QTest::addRow("a name in Latin-1")
            << calendar("BEGIN:VEVENT\r\nDTSTART:20270101\r\nEND:VEVENT\xE4\r\n")
            << QString::fromUtf8("Zeile 6: END:VEVENTä passt nicht zu BEGIN:VEVENT aus Zeile 4.");
        // A calendar with nothing but tasks is an error, whereas a task beside an event is merely
        // passed over.
        QTest::addRow("no event") << calendar("BEGIN:VTODO\r\nSUMMARY:x\r\nEND:VTODO\r\n")
                                  << "Der Kalender enthält keinen Termin (VEVENT).";
    }

    void badFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        try {
            ReadCalendar(std::string(file.constData(), std::size_t(file.size())));
            // QFAIL records the failure and returns without throwing, so the handler below sees
            // only what ReadCalendar threw.
            QFAIL("the file was read");
        } catch (const EImportError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }
};

QTEST_GUILESS_MAIN(TestCalendar)
#include "tst_Calendar.moc"
