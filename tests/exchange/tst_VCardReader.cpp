// Birthdays from address books: vCards as real programs write them, and files that cannot be read.
#include "core/exchange/VCardReader.h"

#include <QTest>

namespace {
// Tests ReadVCards on address book text held in memory, both for the rows it yields and for the
// messages it throws. card() wraps property lines in a complete vCard of a given version; its line
// ending must match the one used inside `lines`, unless a mixture is wanted. The table in
// reads_data pairs a file with its expected rows and its number of skipped cards, the one in
// badFiles_data pairs a file with the exact German message of an EImportError. Two further cases
// cover UTF-16 input and a card cut off at any byte.
QByteArray card(const QByteArray& version, const QByteArray& lines, const QByteArray& eol = "\r\n") {
    return "BEGIN:VCARD" + eol + "VERSION:" + version + eol + lines + "END:VCARD" + eol;
}

// "date|text" for each row.
QStringList rowsOf(const ImportResult& result) {
    QStringList rows;
    for (const ImportedRow& row : result.rows) {
        // A row in the wrong list adds an extra entry, so the comparison fails and its output says
        // why.
        if (row.list != DateList::Recurring)
            rows << QStringLiteral("not recurring");
        rows << QString::fromStdString(row.date + "|" + row.text);
    }
    return rows;
}
} // namespace

class TestVCardReader : public QObject {
    Q_OBJECT
private slots:
    // In most rows here one detail of the notation differs from a plain card while the expected
    // result stays the same. A new notation needs only a new row.
    void reads_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("skipped");
        // The result shared by the rows whose input is merely another way of writing the same
        // birthday.
        const QStringList anna{QStringLiteral("15.12.1956|Geburtstag Anna Berg")};
        QTest::addRow("3.0, CR LF") << card("3.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\n") << anna << 0;
        QTest::addRow("3.0, LF") << card("3.0", "FN:Anna Berg\nBDAY:1956-12-15\n", "\n") << anna << 0;
        // The mark stands directly before BEGIN:VCARD and must not become part of that name. The
        // row also covers the date without hyphens.
        QTest::addRow("byte-order mark") << "\xEF\xBB\xBF" + card("3.0", "FN:Anna Berg\nBDAY:19561215\n", "\n") << anna
                                         << 0;
        // Only the day is kept. The time and the Z are dropped without any shift to another time
        // zone.
        QTest::addRow("date-time") << card("3.0", "FN:Anna Berg\r\nBDAY:1956-12-15T00:00:00Z\r\n") << anna << 0;
        QTest::addRow("compact date-time") << card("4.0", "FN:Anna Berg\r\nBDAY:19561215T103000\r\n") << anna << 0;
        // Unfolding removes the line break and exactly one blank. The second blank belongs to the
        // name: "Anna" and " Berg" join to "Anna Berg".
        QTest::addRow("folded name") << card("3.0", "FN:Anna\r\n  Berg\r\nBDAY:1956-12-15\r\n") << anna << 0;
        // A tab marks a continuation just as a blank does and is removed with the break: "Anna B"
        // and "erg" join without a gap.
        QTest::addRow("folded with a tab") << card("4.0", "FN:Anna B\r\n\terg\r\nBDAY:1956-12-15\r\n") << anna << 0;
        // N lists the family name first, so the reader has to swap the parts.
        QTest::addRow("name from N") << card("3.0", "N:Berg;Anna;;;\r\nBDAY:1956-12-15\r\n") << anna << 0;
        // N comes first in the card and spells the name differently (Anne), which shows that FN
        // wins whatever the order of the lines.
        QTest::addRow("FN before N") << card("3.0", "N:Berg;Anne;;;\r\nFN:Anna Berg\r\nBDAY:1956-12-15\r\n") << anna
                                     << 0;
        // The parts of N are family, given, additional, prefix and suffix. The text puts them in
        // spoken order: prefix, given, additional, family, suffix; empty parts, as in the rows
        // above, leave no extra blanks.
        QTest::addRow("N with prefix and suffix")
            << card("4.0", "N:Berg;Anna;Maria;Dr.;jun.\r\nBDAY:--1215\r\n")
            << QStringList{QStringLiteral("15.12.|Geburtstag Dr. Anna Maria Berg jun.")} << 0;
        QTest::addRow("yearless, 4.0") << card("4.0", "FN:Anna Berg\r\nBDAY:--12-15\r\n")
                                       << QStringList{QStringLiteral("15.12.|Geburtstag Anna Berg")} << 0;
        QTest::addRow("yearless, compact") << card("4.0", "FN:Anna Berg\r\nBDAY:--1215\r\n")
                                           << QStringList{QStringLiteral("15.12.|Geburtstag Anna Berg")} << 0;
        // Year 0000 stands for an unknown year, so the row gets "15.12." like the yearless forms
        // above.
        QTest::addRow("year 0000 for none") << card("3.0", "FN:Anna Berg\r\nBDAY:0000-12-15\r\n")
                                            << QStringList{QStringLiteral("15.12.|Geburtstag Anna Berg")} << 0;
        // The parameter names 1604 as the year to leave out, and the date carries that very year,
        // so the row has none.
        QTest::addRow("Apple's omitted year")
            << card("3.0", "FN:Anna Berg\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-12-15\r\n")
            << QStringList{QStringLiteral("15.12.|Geburtstag Anna Berg")} << 0;
        // Without a year there is nothing to rule out 29 February, so it is accepted, unlike
        // 2023-02-29 further down.
        QTest::addRow("29 February without year") << card("4.0", "FN:Anna Berg\r\nBDAY:--0229\r\n")
                                                  << QStringList{QStringLiteral("29.02.|Geburtstag Anna Berg")} << 0;
        QTest::addRow("lower-case names and parameters")
            << card("3.0", "fn:Anna Berg\r\nbday;value=date:1956-12-15\r\n") << anna << 0;
        // The part before the dot only groups lines and is not part of the property name.
        QTest::addRow("group prefix") << card("3.0", "item1.FN:Anna Berg\r\nitem2.BDAY:1956-12-15\r\n") << anna << 0;
        QTest::addRow("escapes, 3.0")
            << card("3.0", "FN:Berg\\, Anna\\; \\\\ Tochter\\nvon Otto\r\nBDAY:2001-01-02\r\n")
            << QStringList{QStringLiteral("02.01.2001|Geburtstag Berg, Anna; \\ Tochter von Otto")} << 0;
        // In version 2.1 a backslash before n is ordinary text, so both characters stay in the
        // name.
        QTest::addRow("escapes, 2.1: only the semicolon")
            << card("2.1", "FN:Anna\\;Berg\\nx\r\nBDAY:2001-01-02\r\n")
            << QStringList{QStringLiteral("02.01.2001|Geburtstag Anna;Berg\\nx")} << 0;
        // =C3=BC stands for two bytes, which together are one ü in UTF-8. Decoding therefore has
        // to produce bytes first and apply the character set afterwards.
        QTest::addRow("2.1, quoted-printable UTF-8")
            << card("2.1", "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:J=C3=BCrgen M=C3=BCller\r\nBDAY:19700101\r\n")
            << QStringList{QString::fromUtf8("01.01.1970|Geburtstag Jürgen Müller")} << 0;
        // The parameter stands alone, without ENCODING= before it. The = at the end of the line is
        // a soft break: "J=" and "=FCrgen" join to "J=FCrgen", and the byte FC is ü in Latin-1.
        QTest::addRow("2.1, quoted-printable Latin-1, soft break")
            << card("2.1", "N;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:M=FCller;J=\r\n=FCrgen;;;\r\nBDAY:19700101\r\n")
            << QStringList{QString::fromUtf8("01.01.1970|Geburtstag Jürgen Müller")} << 0;
        // A lone byte FC is not valid UTF-8, so without a CHARSET the text is taken as Latin-1.
        QTest::addRow("2.1, Latin-1 bytes without CHARSET")
            << card("2.1", "FN:J\xFCrgen\r\nBDAY:19700101\r\n")
            << QStringList{QString::fromUtf8("01.01.1970|Geburtstag Jürgen")} << 0;
        // The second line of the photo has neither a leading blank nor a colon. It must count as
        // part of the photo up to the empty line, or it would raise the error for a line without a
        // colon.
        QTest::addRow("2.1, base64 photo running over lines")
            << card("2.1",
                    "FN:Anna Berg\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\nSkZJRgABAQ\r\n\r\nBDAY:1956-12-15\r\n")
            << anna << 0;
        // One card can give two rows, the birthday first.
        QTest::addRow("anniversary, 4.0") << card("4.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\nANNIVERSARY:19800510\r\n")
                                          << QStringList{QStringLiteral("15.12.1956|Geburtstag Anna Berg"),
                                                         QStringLiteral("10.05.1980|Jahrestag Anna Berg")}
                                          << 0;
        QTest::addRow("X-ANNIVERSARY") << card("3.0", "FN:Anna Berg\r\nX-ANNIVERSARY:1980-05-10\r\n")
                                       << QStringList{QStringLiteral("10.05.1980|Jahrestag Anna Berg")} << 0;
        QTest::addRow("Evolution's anniversary")
            << card("3.0", "FN:Anna Berg\r\nX-EVOLUTION-ANNIVERSARY:1980-05-10\r\n")
            << QStringList{QStringLiteral("10.05.1980|Jahrestag Anna Berg")} << 0;
        QTest::addRow("Outlook's anniversary") << card("2.1", "FN:Anna Berg\r\nX-MS-ANNIVERSARY:19800510\r\n")
                                               << QStringList{QStringLiteral("10.05.1980|Jahrestag Anna Berg")} << 0;
        // Date and label belong together only through their group, item1 or item2, and the label
        // follows its date. The date labelled "Sonstiges" gives no row, and the card is not
        // skipped because it gave another one.
        QTest::addRow("Apple's labelled date")
            << card("3.0", "FN:Anna Berg\r\nitem1.X-ABDATE:1980-05-10\r\nitem1.X-ABLabel:_$!<Anniversary>!$_\r\n"
                           "item2.X-ABDATE:1990-01-01\r\nitem2.X-ABLabel:Sonstiges\r\n")
            << QStringList{QStringLiteral("10.05.1980|Jahrestag Anna Berg")} << 0;
        // Otto's card has no date. Next to cards that do, this only raises the count; a file with
        // no date in any card is an error, as badFiles_data shows.
        QTest::addRow("several cards, one without date")
            << card("3.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\n") + card("3.0", "FN:Otto\r\nEMAIL:o@example.org\r\n") +
                   card("4.0", "FN:Eva\r\nBDAY:--0101\r\n")
            << QStringList{QStringLiteral("15.12.1956|Geburtstag Anna Berg"), QStringLiteral("01.01.|Geburtstag Eva")}
            << 1;
        // 2023 is not a leap year. The bad date costs only its own card and leaves Anna's row in
        // place.
        QTest::addRow("a date that does not exist is skipped")
            << card("3.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\n") + card("3.0", "FN:Otto\r\nBDAY:2023-02-29\r\n")
            << anna << 1;
        QTest::addRow("a text date is skipped") << card("4.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\n") +
                                                       card("4.0", "FN:Otto\r\nBDAY;VALUE=text:um 1800\r\n")
                                                << anna << 1;
        QTest::addRow("a month alone is skipped")
            << card("4.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\n") + card("4.0", "FN:Otto\r\nBDAY:1956-12\r\n") << anna
            << 1;
        // The date is good, but with neither FN nor N there is nothing to put into the text.
        QTest::addRow("a card without a name is skipped")
            << card("3.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\n") + card("3.0", "BDAY:1956-12-15\r\n") << anna << 1;
        // =0D=0A decodes to CR and LF, which become one blank together, not two.
        QTest::addRow("a line break in the name becomes a blank")
            << card("2.1", "FN;ENCODING=QUOTED-PRINTABLE:Anna=0D=0ABerg\r\nBDAY:1956-12-15\r\n") << anna << 0;
        // The colon inside the quotes does not end the parameters; the value begins after the one
        // that follows the closing quote.
        QTest::addRow("a quoted parameter with a colon")
            << card("4.0", "FN;ALTID=\"a:b\":Anna Berg\r\nBDAY:1956-12-15\r\n") << anna << 0;
        // An empty LF line after another kept the reader from ever reaching the next line.
        QTest::addRow("blank lines between cards")
            << card("3.0", "FN:Anna Berg\nBDAY:1956-12-15\n", "\n") + "\n\n\r\n" +
                   card("3.0", "FN:Eva\r\n\r\nBDAY:--0101\r\n")
            << QStringList{QStringLiteral("15.12.1956|Geburtstag Anna Berg"), QStringLiteral("01.01.|Geburtstag Eva")}
            << 0;
        // The first line has no colon, which is an error inside a card, but lines outside of cards
        // are passed over.
        QTest::addRow("text around the cards")
            << "Adressbuch\r\n" + card("3.0", "FN:Anna Berg\r\nBDAY:1956-12-15\r\n") << anna << 0;
    }

    void reads() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, rows);
        QFETCH(int, skipped);
        const ImportResult result = ReadVCards(file.toStdString());
        QCOMPARE(rowsOf(result), rows);
        QCOMPARE(int(result.skipped.size()), skipped);
    }

    // The messages are compared word for word. Line numbers in them count from 1, and where a card
    // is left open they name the line on which it began.
    void badFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QTest::addRow("empty") << QByteArray() << "Die Datei enthält keine vCard (BEGIN:VCARD fehlt).";
        QTest::addRow("an iCalendar file") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n")
                                           << "Die Datei enthält keine vCard (BEGIN:VCARD fehlt).";
        // The explicit length keeps the three zero bytes at the end; without it the array would
        // stop at the first of them.
        QTest::addRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0", 11)
                                << "Die Datei enthält keine vCard (BEGIN:VCARD fehlt).";
        QTest::addRow("a line without colon")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN Anna\r\nEND:VCARD\r\n")
            << QString::fromUtf8("Zeile 3: Diese Zeile hat keinen Doppelpunkt zwischen Name und Wert: „FN Anna“.");
        QTest::addRow("a line without name")
            << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Anna\nBDAY:2000-01-01\n:x\nEND:VCARD\n")
            << QString::fromUtf8("Zeile 5: Dieser Zeile fehlt der Name vor dem Doppelpunkt: „:x“.");
        QTest::addRow("no end") << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nBDAY:2000-01-01\r\n")
                                << "Zeile 1: Die Karte, die hier beginnt, endet nicht (END:VCARD fehlt).";
        // The file ends in the middle of a continuation line, with no line break after it. The
        // open card is still what gets reported.
        QTest::addRow("cut off in a folded line")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:An\r\n na")
            << "Zeile 1: Die Karte, die hier beginnt, endet nicht (END:VCARD fehlt).";
        QTest::addRow("a card inside a card")
            << QByteArray("BEGIN:VCARD\r\nFN:Anna\r\nBEGIN:VCARD\r\nFN:Otto\r\nEND:VCARD\r\n")
            << "Zeile 3: Eine neue Karte beginnt, bevor die Karte aus Zeile 1 mit END:VCARD endet.";
        QTest::addRow("end without begin")
            << QByteArray("FN:Anna\r\nEND:VCARD\r\n") << "Zeile 2: END:VCARD ohne BEGIN:VCARD davor.";
        // A well-formed file without a single date is an error as well, so the user gets a reason
        // instead of an empty import.
        QTest::addRow("no card with a date")
            << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nEMAIL:a@example.org\r\nEND:VCARD\r\n")
            << "Keine Karte der Datei hat einen Geburtstag oder Jahrestag.";
        // After the byte-order mark come a whole "B" and only the first half of the next
        // character: five bytes cannot be UTF-16.
        QTest::addRow("UTF-16 cut off")
            << QByteArray("\xFF\xFE\x42\x00\x45", 5)
            << "Die Datei ist in einer Kodierung geschrieben, die das Programm nicht lesen kann.";
    }

    void badFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        try {
            ReadVCards(file.toStdString());
            // Reached only when nothing was thrown. QFAIL records the failure and returns, so the
            // handler below does not see it.
            QFAIL("the file was read");
        } catch (const EImportError& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // Outlook saves its address book as "Unicode" text: UTF-16 with a byte-order mark.
    void utf16File() {
        const QString text =
            QString::fromUtf8("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jürgen\r\nBDAY:1970-01-01\r\nEND:VCARD\r\n");
        // FF FE announces the low byte first, the order in which the loop writes each character:
        // ü, U+00FC, becomes FC 00.
        QByteArray bytes("\xFF\xFE");
        for (QChar c : text) {
            bytes += char(c.unicode() & 0xFF);
            bytes += char(c.unicode() >> 8);
        }
        // toStdString() goes by the array's length, so the zero bytes in the UTF-16 text do not
        // cut it short.
        QCOMPARE(rowsOf(ReadVCards(bytes.toStdString())),
                 QStringList{QString::fromUtf8("01.01.1970|Geburtstag Jürgen")});
    }

    // Every prefix of a card loads or reports an error, never crashes.
    void truncationSweep() {
        // This card combines several encodings, so the cuts also fall inside =C3=BC, in the soft
        // line break and between CR and LF.
        const QByteArray file = card(
            "2.1", "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\r\n=C3=BCrgen;;;\r\nBDAY:19700101\r\n");
        // The bounds include both ends: the empty file at 0 and the complete card at file.size().
        for (int n = 0; n <= file.size(); ++n) {
            try {
                // The result is of no interest here. An EImportError is a proper answer to a cut
                // card; any other exception leaves the handler and fails the test.
                ReadVCards(file.left(n).toStdString());
            } catch (const EImportError&) {
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestVCardReader)
#include "tst_VCardReader.moc"
