/*
 * Checks the text of the exception report without any dialog. Most tests build the exception and
 * an empty stack by hand and feed fixed system lines, so the result can be compared character by
 * character; the last one throws for real and goes through the installed handlers. A report starts
 * with its message, class and address, and the stack, system and control blocks are then added in
 * that order.
 */
#include "core/errors/ExceptionHandlers.h"
#include "core/errors/ExceptionReport.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"

#include <QTest>

using namespace std::chrono;

// Qt Test keeps data columns as QVariant, so the types used with addColumn() and QFETCH must be
// declared as metatypes, outside any namespace and before their first use.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<ReportControl>)

namespace {
const std::string Dashes(100, '-');
const std::string Program = "Program  : ZAV Ruduroz 1.4";
// Invented machine data, handed to AddSystem() instead of being read from the computer, so the
// expected text is the same everywhere.
const std::string System =
    "System   : Debian GNU/Linux 12 (bookworm) x86_64, Version: 6.1, Build: 0, \"6.1.0-18-amd64\"";
const std::string Processor = "Processor: GenuineIntel, Intel(R) Core(TM) i5, 2400 MHz MMX";
const std::string Display = "Display  : 1920x1080 pixels, 24 bpp";

int throwLine = 0;

// Not inlined, so that it appears as a frame of its own at the top of the stack list. The throw
// must directly follow the line that stores its number.
[[gnu::noinline]] void RaiseForReport() {
    throwLine = __LINE__ + 1;
    throw EConvertError("'31.02.' is not a valid date");
}

// Describes an exception that was never thrown. It sets no throw record; a test that wants a stack
// passes one to AddStack() itself.
CaughtException Caught(const std::string& className, const std::string& message, std::uintptr_t address) {
    CaughtException e;
    e.className = className;
    e.message = message;
    e.address = address;
    return e;
}

// Without frames the stack block shrinks to its heading, which leaves only the time stamp to
// compare.
ThrowRecord EmptyStackAt(LocalDateTime stamp) {
    ThrowRecord record;
    record.stamp = stamp;
    return record;
}

// Splits at LF only, so the lines before the last one keep their CR; that is why the expected
// texts in realThrow() end in "\r".
QList<QByteArray> Lines(const std::string& text) {
    return QByteArray::fromStdString(text).split('\n');
}
} // namespace

class TestExceptionReport : public QObject {
    Q_OBJECT
private slots:
    // Only CR directly followed by LF counts as one break. In "one\n\rtwo" the order is reversed,
    // so each character becomes a break and an empty line appears between the words.
    void shownMessage_data() {
        QTest::addColumn<std::string>("message");
        QTest::addColumn<std::string>("shown");
        QTest::addRow("period added") << std::string("Boom") << std::string("Boom.");
        QTest::addRow("period kept") << std::string("Boom.") << std::string("Boom.");
        QTest::addRow("empty") << std::string() << std::string(".");
        QTest::addRow("LF") << std::string("one\ntwo") << std::string("one\r\ntwo.");
        QTest::addRow("lone CR") << std::string("one\rtwo") << std::string("one\r\ntwo.");
        QTest::addRow("CR LF kept") << std::string("one\r\ntwo") << std::string("one\r\ntwo.");
        QTest::addRow("LF CR is two breaks") << std::string("one\n\rtwo") << std::string("one\r\n\r\ntwo.");
        QTest::addRow("final break") << std::string("one\n") << std::string("one\r\n.");
        QTest::addRow("umlauts") << std::string("Datei Übersicht fehlt") << std::string("Datei Übersicht fehlt.");
    }
    void shownMessage() {
        QFETCH(std::string, message);
        QFETCH(std::string, shown);
        QCOMPARE(ExceptionReport::ShownMessage(message), shown);
    }

    void wholeReport_data() {
        // clang-format off
        QTest::addColumn<std::string>("message");
        // False passes a null record to AddStack(), which must leave out the stack heading as
        // well.
        QTest::addColumn<bool>("withStack");
        QTest::addColumn<std::vector<ReportControl>>("controls");
        QTest::addColumn<std::string>("text");
        // Begins with the delimiter that closes whatever block comes before it. Without a stack
        // this is the head's own delimiter, so there is one such line and not two.
        const std::string tail =
            Dashes + "\r\n" + Program + "\r\n" + System + "\r\n" + Processor + "\r\n" + Display + "\r\n" + Dashes;
        QTest::addRow("all blocks") << std::string("'31.02.' is not a valid date") << true << std::vector<ReportControl>{{"ThrowingEdit", "Edit1"}, {"QWidget", "Panel1"}, {"TestForm", "TestForm"}} << std::string("'31.02.' is not a valid date.\r\n\r\n" "Exception class: EConvertError\r\n" "Exception address: 00001234\r\n" + Dashes + "\r\nStack list, generated 14.03.2005 09:41:07\r\n" + tail + "\r\nActive Controls hiearchy:\r\n" "ThrowingEdit \"Edit1\"\r\n" "QWidget \"Panel1\"\r\n" "TestForm \"TestForm\"\r\n" + Dashes);
        QTest::addRow("no stack, no focus") << std::string("timer") << false << std::vector<ReportControl>{} << std::string("timer.\r\n\r\nException class: EConvertError\r\nException address: 00001234\r\n") + tail;
        QTest::addRow("message ending in a break gets no second empty line") << std::string("one\n") << false << std::vector<ReportControl>{{"QLineEdit", ""}} << std::string("one\r\n.\r\n\r\nException class: EConvertError\r\nException address: 00001234\r\n") + tail + "\r\nActive Controls hiearchy:\r\nQLineEdit \"\"\r\n" + Dashes;
        // LF, CR LF, CR and the paragraph separator U+2029 each turn into one CR LF, so this
        // single name covers five lines.
        QTest::addRow("a break in a name starts a line of its own") << std::string("x") << false << std::vector<ReportControl>{{"QLabel", "one\ntwo\r\nthree\rfour\u2029five"}} << std::string("x.\r\n\r\nException class: EConvertError\r\nException address: 00001234\r\n") + tail + "\r\nActive Controls hiearchy:\r\nQLabel \"one\r\ntwo\r\nthree\r\nfour\r\nfive\"\r\n" + Dashes;
        // clang-format on
    }
    void wholeReport() {
        QFETCH(std::string, message);
        QFETCH(bool, withStack);
        QFETCH(std::vector<ReportControl>, controls);
        QFETCH(std::string, text);
        // The address 0x1234 is padded to eight digits, "00001234". No module is named beside it,
        // unlike for a real throw.
        ExceptionReport report(Caught("EConvertError", message, 0x1234));
        const ThrowRecord stack = EmptyStackAt({2005y / March / 14d, hh_mm_ss<seconds>(9h + 41min + 7s)});
        report.AddStack(withStack ? &stack : nullptr);
        report.AddSystem({Program, System, Processor, Display});
        report.AddFocusedControls(controls);
        QCOMPARE(report.Text(), text);
    }

    // What the dialog shows before the rest of the report is built.
    void headAlone() {
        ExceptionReport report(Caught("std::out_of_range", "basic_string::at", 0));
        QCOMPARE(report.Message(), std::string("basic_string::at."));
        // The message is not among the lines; Message() holds it, and Text() joins the two with an
        // empty line between. The address 0 is written as eight zeros.
        QCOMPARE(report.Lines(), (std::vector<std::string>{"Exception class: std::out_of_range",
                                                           "Exception address: 00000000", Dashes}));
        QCOMPARE(report.Text(), "basic_string::at.\r\n\r\nException class: std::out_of_range\r\n"
                                "Exception address: 00000000\r\n" +
                                    Dashes);
    }

    // At exactly 00:00:00 the heading shows the date alone: "24.12.2026", not "24.12.2026
    // 00:00:00".
    void stackMidnightHasNoTime() {
        ExceptionReport report(Caught("Exception", "m", 0));
        const ThrowRecord stack = EmptyStackAt({2026y / December / 24d, hh_mm_ss<seconds>(0s)});
        report.AddStack(&stack);
        // Indexes 0 to 2 are class, address and delimiter, so the heading is at 3. With no frames
        // the closing delimiter follows at once.
        QCOMPARE(report.Lines()[3], std::string("Stack list, generated 24.12.2026"));
        QCOMPARE(report.Lines()[4], Dashes);
    }

    // A recorded throw: its address beside module and offset, the throwing function first.
    void realThrow() {
        // Must exist before the throw, since the record with address and stack is made when the
        // exception is thrown and not when it is caught.
        ExceptionHandlersGuard handlers;
        Clock::setLocalNowForTesting(LocalDateTime{2005y / March / 14d, hh_mm_ss<seconds>(9h + 41min + 7s)});
        CaughtException caught;
        try {
            RaiseForReport();
        } catch (...) {
            // Has to be called inside the handler; once the catch block is left there is no
            // current exception to describe.
            caught = DescribeCurrentException();
        }
        // Reset before the first check, because a failing check returns from the function and
        // would leave the fixed time in force.
        Clock::setLocalNowForTesting(std::nullopt);
        // The record is dereferenced below, so the test must stop here if there is none.
        QVERIFY(caught.record.has_value());
        ExceptionReport report(caught);
        report.AddStack(&*caught.record);
        const QList<QByteArray> lines = Lines(report.Text());
        QCOMPARE(lines[0], QByteArray("'31.02.' is not a valid date.\r"));
        QCOMPARE(lines[2], QByteArray("Exception class: EConvertError\r"));
        QVERIFY2(lines[3].startsWith("Exception address: ") && lines[3].contains(" (tst_ExceptionReport+0x"),
                 lines[3].constData());
        QCOMPARE(lines[5], QByteArray("Stack list, generated 14.03.2005 09:41:07\r"));
        QVERIFY2(lines[6].contains("RaiseForReport()"), lines[6].constData());
        QVERIFY2(lines[6].endsWith(QStringLiteral("(Line %1, \"tst_ExceptionReport.cpp\")\r").arg(throwLine).toUtf8()),
                 lines[6].constData());
    }
};

// Runs with a QCoreApplication only, so no display is needed.
QTEST_GUILESS_MAIN(TestExceptionReport)
#include "tst_ExceptionReport.moc"
