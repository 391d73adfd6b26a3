// A window keeps its design's font families only where all of them are installed; otherwise
// every text of it takes the desktop's family, in the design's sizes and weights.
#include "SuiteFonts.h"
#include "gui/widgets/DesignFont.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

class TestDesignFont : public QObject {
    Q_OBJECT
    QFont desktop_;

private slots:
    void initTestCase() {
        // The tests need Arial, Courier New and MS Sans Serif to be absent; on a machine with
        // further families they would prove nothing, so a failure here stops the whole run.
        const QStringList beyond = FamiliesBeyondSuiteFonts();
        QVERIFY2(beyond.isEmpty(), SuiteFontsMissing);
        desktop_ = QApplication::font();
    }
    // Runs after each row and test: the font set by a test belongs to the whole application and
    // would leak into the next one.
    void cleanup() { QApplication::setFont(desktop_); }

    // fontconfig offers a substitute for each of them: none counts as installed.
    void substituteIsNoInstalledFamily_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("installed");
        QTest::addRow("MS Sans Serif") << "MS Sans Serif" << false;
        QTest::addRow("Arial") << "Arial" << false;
        QTest::addRow("Arial Black") << "Arial Black" << false;
        QTest::addRow("Courier New") << "Courier New" << false;
        QTest::addRow("DejaVu Sans") << "DejaVu Sans" << true;
        QTest::addRow("case aside") << "dejavu sans" << true;
    }
    void substituteIsNoInstalledFamily() {
        QFETCH(QString, family);
        QFETCH(bool, installed);
        // The name is compared, not the font that a lookup yields, since fontconfig answers a
        // request for Arial with some other family.
        QCOMPARE(FontFamilyInstalled(family), installed);
    }

    // One missing family is enough: DejaVu Sans is installed, but because Arial Black is not, even
    // the body text has to come out in the desktop's DejaVu Serif.
    void missingFamilyGivesTheDesktopsFamilyToEveryText() {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 13));
        const DesignFonts fonts({QStringLiteral("DejaVu Sans"), QStringLiteral("Arial Black")});
        QVERIFY(!fonts.KeepsDesign());
        const QFont heading = fonts.Font(QStringLiteral("Arial Black"), 16, QFont::Black);
        const QFont body = fonts.PixelFont(QStringLiteral("DejaVu Sans"), 11);
        // QFontInfo tells the family really used for drawing; QFont::family() would only repeat
        // the one requested.
        QCOMPARE(QFontInfo(heading).family(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(QFontInfo(body).family(), QStringLiteral("DejaVu Serif"));
        // The design's sizes and weights.
        QCOMPARE(heading.pointSizeF(), 16.0);
        QVERIFY(QFontInfo(heading).bold());
        QCOMPARE(body.pixelSize(), 11);
        QVERIFY(!QFontInfo(body).bold());
    }

    void installedFamiliesKeepTheDesign() {
        // The desktop's family differs from both families of the design, so a fall back to it
        // would show in the comparisons below.
        QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 13));
        const DesignFonts fonts({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Sans Mono")});
        QVERIFY(fonts.KeepsDesign());
        QCOMPARE(QFontInfo(fonts.Font(QStringLiteral("DejaVu Sans"), 11, QFont::Bold)).family(),
                 QStringLiteral("DejaVu Sans"));
        QCOMPARE(QFontInfo(fonts.FixedPixelFont(QStringLiteral("DejaVu Sans Mono"), 11)).family(),
                 QStringLiteral("DejaVu Sans Mono"));
    }

    // Neither the design's family nor Courier New is installed, so the family is replaced, but a
    // report's columns line up only if the replacement is fixed-pitch too.
    void fixedPitchTextStaysFixedPitch() {
        const DesignFonts fonts({QStringLiteral("MS Sans Serif")});
        const QFont report = fonts.FixedPixelFont(QStringLiteral("Courier New"), 11);
        QVERIFY(QFontInfo(report).fixedPitch());
        QCOMPARE(report.pixelSize(), 11);
    }
};

QTEST_MAIN(TestDesignFont)
#include "tst_DesignFont.moc"
