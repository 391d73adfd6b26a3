// The grid's cell storage on its own: what reads as empty, moves of texts in rows of any
// length, and the one-pass delete against deleting row by row.
#include "gui/grid/GridCells.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Every text within cols x rows, "c,r=text", row by row.
QStringList Listing(const GridCells& cells, int cols, int rows) {
    // ForEachText sets the order of the list: row by row, and by column within a row. The text
    // goes in with the last arg, so a percent sign in it is not taken for a place to fill.
    QStringList list;
    cells.ForEachText(cols, rows, [&](int c, int r, const QString& text) {
        list << QStringLiteral("%1,%2=%3").arg(c).arg(r).arg(text);
    });
    return list;
}

} // namespace

class TestGridCells : public QObject {
    Q_OBJECT
private slots:
    void storingAndClearing();
    void moves_data();
    void moves();
    void columnMovesEqualMovesInFullRows();
    void deleteRowsEqualsDeletingOneByOne();
};

// SetText and ClearRow return whether they changed anything, so both the results and the listings
// are checked.
void TestGridCells::storingAndClearing() {
    GridCells cells;
    QVERIFY(!cells.SetText(3, 2, QString())); // nothing stored, nothing to store
    QVERIFY(!cells.SetText(-1, 0, QStringLiteral("x")));
    QVERIFY(!cells.SetText(0, -1, QStringLiteral("x")));
    QVERIFY(cells.SetText(3, 2, QStringLiteral("a")));
    QVERIFY(cells.SetText(7, 2, QStringLiteral("b")));
    // The empty places around the two texts: before the first column and row, between two stored
    // columns (4), in a row without texts (9) and beyond the row's last text (99).
    for (const auto& [col, row] : {std::pair{-1, 2}, {3, -1}, {4, 2}, {3, 9}, {99, 2}})
        QVERIFY2(cells.Text(col, row).isEmpty(), qPrintable(QStringLiteral("%1,%2").arg(col).arg(row)));
    QCOMPARE(Listing(cells, 10, 10), QStringList({"3,2=a", "7,2=b"}));
    // The bounds are exclusive: with 7 columns the text in column 7 is left out, and with 2 rows
    // row 2 is.
    QCOMPARE(Listing(cells, 7, 10), QStringList({"3,2=a"}));
    QCOMPARE(Listing(cells, 10, 2), QStringList());
    // An empty text removes the stored one. That is a change, so the result is true here, unlike
    // in the first check.
    QVERIFY(cells.SetText(3, 2, QString()));
    QCOMPARE(Listing(cells, 10, 10), QStringList({"7,2=b"}));
    QVERIFY(!cells.ClearRow(5));
    QVERIFY(cells.ClearRow(2));
    QCOMPARE(Listing(cells, 10, 10), QStringList());
}

// The lists show what indexes 0 to 4 hold after the move; before it, each index holds its own
// number.
void TestGridCells::moves_data() {
    QTest::addColumn<bool>("columns");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("row down") << false << 1 << 3 << QStringList{"0", "2", "3", "1", "4"};
    QTest::addRow("row up") << false << 3 << 1 << QStringList{"0", "3", "1", "2", "4"};
    QTest::addRow("row to the last stored") << false << 0 << 4 << QStringList{"1", "2", "3", "4", "0"};
    // The 2 lands on index 6, outside the five that are read, and 3 and 4 close the gap. Index 4
    // is left empty.
    QTest::addRow("row past the end") << false << 2 << 6 << QStringList{"0", "1", "3", "4", ""};
    // The source row holds nothing, so the move inserts an empty row at 1. The old row 4 becomes
    // row 5 and drops out of view.
    QTest::addRow("empty row from past the end") << false << 1'999'999 << 1 << QStringList{"0", "", "1", "2", "3"};
    QTest::addRow("column right") << true << 0 << 4 << QStringList{"1", "2", "3", "4", "0"};
    QTest::addRow("column left") << true << 4 << 2 << QStringList{"0", "1", "4", "2", "3"};
    QTest::addRow("empty column from past the end") << true << 9999 << 0 << QStringList{"", "0", "1", "2", "3"};
    QTest::addRow("empty column to past the end") << true << 9000 << 9999 << QStringList{"0", "1", "2", "3", "4"};
}

void TestGridCells::moves() {
    QFETCH(bool, columns);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, expected);
    GridCells cells;
    for (int i = 0; i < 5; ++i)
        cells.SetText(columns ? i : 0, columns ? 0 : i, QString::number(i));
    if (columns)
        cells.SetText(0, 1, QStringLiteral("short row")); // one text long: moves past its end
    columns ? cells.MoveColumn(from, to) : cells.MoveRow(from, to);
    QStringList texts;
    for (int i = 0; i < 5; ++i)
        texts << cells.Text(columns ? i : 0, columns ? 0 : i);
    QCOMPARE(texts, expected);
    // The short row's text starts in column 0 like the "0" above it, so it must end in the same
    // column: 4 for "column right", 1 for the empty column put in front.
    if (columns)
        QCOMPARE(cells.Text(int(expected.indexOf(QStringLiteral("0"))), 1), QStringLiteral("short row"));
}

// Rows keep only their texts; moving columns must give what it gives in rows holding every cell.
void TestGridCells::columnMovesEqualMovesInFullRows() {
    constexpr int Width = 10;
    // The fixed seed gives the same cells and moves on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    GridCells cells;
    std::vector<QStringList> full(4, QStringList(Width));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < Width; ++c)
            if (random.bounded(2) == 0) {
                full[r][c] = QStringLiteral("%1/%2").arg(c).arg(r);
                cells.SetText(c, r, full[r][c]);
            }
    for (int move = 0; move < 200; ++move) {
        // The two may be equal; such a move must change nothing.
        const int from = random.bounded(Width), to = random.bounded(Width);
        cells.MoveColumn(from, to);
        // QList::move on lists with an entry for each column is the reference. The moves build on
        // each other, so an early difference would carry on.
        for (QStringList& row : full)
            row.move(from, to);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < Width; ++c)
                QCOMPARE(cells.Text(c, r), full[r][c]);
    }
}

void TestGridCells::deleteRowsEqualsDeletingOneByOne() {
    QRandomGenerator random(14);
    for (int round = 0; round < 300; ++round) {
        const int rowCount = random.bounded(2, 12);
        GridCells once, oneByOne;
        // The bound is drawn anew on each pass. Texts can reach row rowCount + 2, past the rows
        // that count, and both ways must treat those alike too.
        for (int r = 0; r < rowCount + random.bounded(0, 4); ++r)
            for (int c = 0; c < 3; ++c)
                if (random.bounded(3) > 0) {
                    const QString text = QStringLiteral("%1/%2").arg(c).arg(r);
                    once.SetText(c, r, text);
                    oneByOne.SetText(c, r, text);
                }
        // Collected in ascending order without duplicates; the list may be empty.
        std::vector<int> rows;
        for (int r = 0; r < rowCount; ++r)
            if (random.bounded(3) == 0)
                rows.push_back(r);
        once.DeleteRows(rows, rowCount);
        int count = rowCount;
        // From the back, so the indexes still to come stay right. With 5 rows and {1, 3}: row 3
        // goes to 5 and is cleared, then row 1 goes to 4 and is cleared. Old rows 2, 4 and 5 end
        // as 1, 2 and 3.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row, --count) {
            oneByOne.MoveRow(*row, count);
            oneByOne.ClearRow(count);
        }
        // The highest row written is 11 + 2 = 13, so 20 rows show all the texts, also those past
        // the count.
        QCOMPARE(Listing(once, 3, 20), Listing(oneByOne, 3, 20));
    }
}

QTEST_APPLESS_MAIN(TestGridCells)
#include "tst_GridCells.moc"
