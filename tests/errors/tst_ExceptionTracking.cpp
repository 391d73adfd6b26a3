/*
 * Checks that a caught exception can be traced back to the place that threw it, and that the
 * processor, system and display lines have their exact wording. The handlers installed before each
 * test record throws per thread, and DescribeCurrentException, called inside a catch block, joins
 * the current exception with its own record if there is one. The tests therefore throw through
 * small out-of-line helpers, catch everything and compare class name, message, address and stack
 * frames. The remaining tests pass literal input to the formatting functions and need no throw at
 * all.
 */
#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionHandlers.h"
#include "core/errors/ExceptionTracking.h"
#include "core/errors/Exceptions.h"
#include "core/errors/SystemInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono;

// Written by RaiseConvertError just before it throws and read by throwSiteRecorded, so the
// expected frame text follows the code when lines move.
static int throwLine = 0;

// Kept out of line so that the frame of the throwing function is its own.
[[gnu::noinline]] void RaiseConvertError(const std::string& text) {
    // The throw must stay on the very next line: with anything between the two, the recorded line
    // number and throwLine would differ.
    throwLine = __LINE__ + 1;
    throw EConvertError("'" + text + "' is not a valid date");
}

// Throws and catches another exception while unwinding, as a destructor may.
struct CleansUpWithATry {
    // The inner exception is caught before the destructor ends. One that left it during unwinding
    // would end the program through std::terminate.
    ~CleansUpWithATry() {
        try {
            throw std::runtime_error("inner");
        } catch (const std::exception&) {
        }
    }
};

[[gnu::noinline]] void RaiseWhileCleaningUp() {
    // Must be constructed before the call below, so that its destructor runs while the
    // EConvertError is already on its way to the test's handler. The order of throws is then
    // EConvertError first, std::runtime_error second.
    CleansUpWithATry cleanup;
    RaiseConvertError("x");
}

class TestExceptionTracking : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function. The pinned clock makes the time stamp in a throw record
    // predictable: 14 March 2005, 09:41:07.
    void init() {
        InstallErrorHandlers();
        Clock::setLocalNowForTesting(LocalDateTime{2005y / March / 14d, hh_mm_ss<seconds>(9h + 41min + 7s)});
    }
    // Runs after each test function, also after a failed one, so neither the handlers nor the
    // pinned time reach the next test.
    void cleanup() {
        RemoveErrorHandlers();
        Clock::setLocalNowForTesting(std::nullopt);
    }

    void throwSiteRecorded() {
        CaughtException caught;
        try {
            RaiseConvertError("31.02.");
        } catch (...) {
            // Takes no argument and works on the current exception, so it has to be called inside
            // the handler.
            caught = DescribeCurrentException();
        }
        QCOMPARE(caught.className, std::string("EConvertError"));
        QCOMPARE(caught.message, std::string("'31.02.' is not a valid date"));
        QVERIFY(caught.record.has_value());
        QVERIFY(caught.address != 0);
        QCOMPARE(caught.record->address, caught.address);
        QCOMPARE(DateTimeText(caught.record->stamp), std::string("14.03.2005 09:41:07"));
        std::vector<std::string> lines = caught.record->FrameLines();
        // Also guards the indexing of lines[0] and lines[1] below, since a failed QVERIFY leaves
        // the function.
        QVERIFY(lines.size() >= 3);
        // The innermost frame comes first. The address is upper-case hex, filled with zeros to
        // eight digits, the signature is the demangled libstdc++ spelling, and the source file
        // appears without its directory.
        QCOMPARE(QString::fromStdString(lines[0]),
                 QString("[%1] RaiseConvertError(std::__cxx11::basic_string<char, std::char_traits<char>, "
                         "std::allocator<char> > const&) (Line %2, \"tst_ExceptionTracking.cpp\")")
                     .arg(QString::number(qulonglong(caught.address), 16).toUpper().rightJustified(8, '0'))
                     .arg(throwLine));
        QVERIFY2(lines[1].find("TestExceptionTracking::throwSiteRecorded()") != std::string::npos, lines[1].c_str());
    }

    void innerThrowDuringUnwindingDoesNotHideTheStack() {
        CaughtException caught;
        try {
            RaiseWhileCleaningUp();
        } catch (...) {
            caught = DescribeCurrentException();
        }
        QCOMPARE(caught.className, std::string("EConvertError"));
        QVERIFY(caught.record.has_value());
        QVERIFY(caught.record->FrameLines()[0].find("RaiseConvertError") != std::string::npos);
        QVERIFY(caught.record->FrameLines()[1].find("RaiseWhileCleaningUp") != std::string::npos);
        // The most recent record belongs to the inner std::runtime_error, although the description
        // above holds the EConvertError's stack. A lookup that simply took the last record would
        // fail here.
        QCOMPARE(ExceptionClassName(*LastThrowRecord()->type), std::string("std::runtime_error"));
    }

    void throwInsideTheLibraryHasNoRecord() {
        try {
            RaiseConvertError("earlier"); // leaves a record that must not be taken for the next one
        } catch (...) {
        }
        CaughtException caught;
        try {
            (void)std::string("abc").at(9);
        } catch (...) {
            caught = DescribeCurrentException();
        }
        QCOMPARE(caught.className, std::string("std::out_of_range"));
        // The throw happens inside the compiled standard library, and the record left by "earlier"
        // belongs to another exception. The result is no record and address 0, which prints as
        // eight zeros.
        QVERIFY(!caught.record);
        QCOMPARE(FormatCodeAddress(caught.address), std::string("00000000"));
    }

    void nothingRecordedWhileTrackingIsOff() {
        // Undoes what init did for this one test, so cleanup removes the handlers a second time.
        RemoveErrorHandlers();
        const ThrowRecord* before = LastThrowRecord();
        // The address is kept by value, so a new throw would show even if it were written into the
        // same record object. A null record counts as 0 both before and after.
        std::uintptr_t beforeAddress = before ? before->address : 0;
        CaughtException caught;
        try {
            throw EAbort("quiet");
        } catch (...) {
            caught = DescribeCurrentException();
        }
        QVERIFY(!caught.record);
        const ThrowRecord* after = LastThrowRecord();
        QCOMPARE(after ? after->address : 0, beforeAddress);
    }

    void exceptionOfAnyType() {
        CaughtException caught;
        try {
            throw 42;
        } catch (...) {
            caught = DescribeCurrentException();
        }
        QCOMPARE(caught.className, std::string("int"));
        QCOMPARE(caught.message, std::string());
        // Not an object the tracker can identify: no stack claimed for it.
        QVERIFY(!caught.record);
    }

    void eachThreadHasItsOwnRecord() {
        try {
            RaiseConvertError("main");
        } catch (...) {
        }
        std::uintptr_t mainAddress = LastThrowRecord()->address;
        bool otherHadNone = false;
        // The new thread has thrown nothing, so it must see null although the main thread has a
        // record. The join makes the flag safe to read afterwards.
        std::thread([&] { otherHadNone = LastThrowRecord() == nullptr; }).join();
        QVERIFY(otherHadNone);
        QCOMPARE(LastThrowRecord()->address, mainAddress);
    }

    void codeAddress_data() {
        QTest::addColumn<qulonglong>("address");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << 0ULL << "00000000";
        // Eight digits are a minimum width: 0xabc is filled up to 00000ABC, while the twelve
        // digits of the next row are not cut.
        QTest::addRow("short") << 0xabcULL << "00000ABC";
        QTest::addRow("long") << 0x7f12ab34cd56ULL << "7F12AB34CD56";
    }
    void codeAddress() {
        QFETCH(qulonglong, address);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(FormatCodeAddress(std::uintptr_t(address))), text);
    }

    void processorLine_data() {
        // clang-format off
        QTest::addColumn<QString>("cpuinfo");
        QTest::addColumn<bool>("fdiv");
        QTest::addColumn<QString>("line");
        // Two processors are listed, but only the first one's vendor may appear, not "Other". The
        // clock rate is rounded: 2199.998 becomes 2200.
        const QString intel = "processor\t: 0\nvendor_id\t: GenuineIntel\n"
                              "model name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\ncpu MHz\t\t: 2199.998\n"
                              "flags\t\t: fpu vme mmx sse sse2\n\nprocessor\t: 1\nvendor_id\t: Other\n";
        QTest::addRow("with MMX") << intel << false << "Processor: GenuineIntel, Intel(R) Xeon(R) CPU @ 2.20GHz, 2200 MHz MMX";
        QTest::addRow("flawed divider") << intel << true << "Processor: GenuineIntel, Intel(R) Xeon(R) CPU @ 2.20GHz, 2200 MHz MMX " "[FDIV Bug]";
        // The flag mmxext must not count as mmx, so flags are compared as whole words. Without a
        // suffix the blank after MHz remains.
        QTest::addRow("neither: trailing blank") << "vendor_id : AuthenticAMD\nmodel name : AMD Ryzen\ncpu MHz : 3600.4\nflags : fpu mmxext sse\n" << false << "Processor: AuthenticAMD, AMD Ryzen, 3600 MHz ";
        QTest::addRow("nothing known") << "" << false << "Processor: , , 0 MHz ";
        // clang-format on
    }
    void processorLine() {
        QFETCH(QString, cpuinfo);
        QFETCH(bool, fdiv);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(ProcessorLine(cpuinfo.toStdString(), fdiv)), line);
    }

    void processorLineBlankDroppedInTheLog() {
        QTemporaryDir dir;
        QString path = dir.filePath("log");
        ErrorLog log(path.toStdString());
        log.Open();
        // The processor line ends in a blank here because there is no MMX flag. The log drops it
        // and ends the line with CR LF, as the bytes read back show.
        log.Write(ProcessorLine("vendor_id : V\nmodel name : M\ncpu MHz : 1\n", false));
        log.Close();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Processor: V, M, 1 MHz\r\n"));
    }

    void systemLine_data() {
        // clang-format off
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("line");
        QTest::addRow("debian kernel") << "6.1.0-18-amd64" << "System   : Debian GNU/Linux 12 (bookworm) x86_64, Version: 6.1, Build: 0, " "\"6.1.0-18-amd64 #1 SMP\"";
        // The build is the third number of the release in hex: 162 is 10 * 16 + 2, hence A2. In
        // the row above, 6.1.0-18-amd64 has 0 in that place, and the 18 is not used.
        QTest::addRow("build in hex") << "5.10.162" << "System   : Debian GNU/Linux 12 (bookworm) x86_64, Version: 5.10, Build: A2, " "\"5.10.162 #1 SMP\"";
        // A release without numbers gives version 0.0 and build 0, and the quoted part still shows
        // it as it was.
        QTest::addRow("unreadable") << "?" << "System   : Debian GNU/Linux 12 (bookworm) x86_64, Version: 0.0, Build: 0, " "\"? #1 SMP\"";
        // clang-format on
    }
    void systemLine() {
        QFETCH(QString, release);
        QFETCH(QString, line);
        QCOMPARE(QString::fromStdString(
                     SystemLine("Debian GNU/Linux 12 (bookworm)", "x86_64", release.toStdString(), "#1 SMP")),
                 line);
    }

    void displayLine() { QCOMPARE(DisplayLine(1280, 1024, 24), std::string("Display  : 1280x1024 pixels, 24 bpp")); }
};

QTEST_GUILESS_MAIN(TestExceptionTracking)
#include "tst_ExceptionTracking.moc"
