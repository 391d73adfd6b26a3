// Painting of ListGrid, checked on the pixels of the grabbed viewport.
#include "GridTestUtil.h"

#include <QScrollBar>
#include <QtTest>

#include <set>
#include <utility>

namespace {

// Each test builds its own ListGrid, brings it to a known geometry with SetUp, installs colour or
// draw handlers and then calls Grab, which makes the grid paint at once. The result is judged
// either by single pixels at positions derived from CellRect or by what the handlers recorded in
// local variables. The handlers run during painting, so they and the cell texts have to be set
// before the Grab that is to be checked.
const QColor Red(255, 0, 0);
const QColor Blue(0, 0, 255);
const QColor Green(0, 255, 0);

// Three columns of 60 px, rows of `rowHeight`, one fixed row and column.
void SetUp(ListGrid& grid, int rows, int rowHeight) {
    // At 400 x 300 the three columns (180 px) fit, and so do four rows of 20 or 40 px. Four rows
    // of 90 px do not, but row 1, the one sampled at that height, lies completely inside.
    grid.SetColCount(3);
    grid.SetRowCount(rows);
    grid.SetDefaultRowHeight(rowHeight);
    grid.SetDefaultColWidth(60);
    grid.SetColWidths(0, 60);
    grid.resize(400, 300);
}

// Grabbing the viewport instead of the grid leaves out frame and scroll bars, so CellRect
// coordinates can be used directly in the image. The grid need not be shown first.
QImage Grab(ListGrid& grid) {
    return grid.viewport()->grab().toImage();
}

QColor Pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

} // namespace

class TestZAVgridPaint : public QObject {
    Q_OBJECT

private slots:
    void colourFillsCellOrTextBackground_data();
    void colourFillsCellOrTextBackground();
    void multiLineCellSplitAtLimiter();
    void multiLineEmptyTextDrawsNothing();
    void colourEventCellsAndArgumentOrder_data();
    void colourEventCellsAndArgumentOrder();
    void defaultDrawingOffStillCallsEvents();
    void fixedRowsStayOnScreenAfterScrolling();
    void paintDrawsOnlyVisibleCells();
    void synchroHeadersFillsBlankTitles();
};

void TestZAVgridPaint::colourFillsCellOrTextBackground_data() {
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<bool>("cornerRed");
    QTest::addRow("single line: the whole cell") << false << true;
    QTest::addRow("multi line: only behind the text") << true << false;
}

void TestZAVgridPaint::colourFillsCellOrTextBackground() {
    QFETCH(bool, multiLine);
    QFETCH(bool, cornerRed);
    ListGrid grid;
    SetUp(grid, 4, 40);
    grid.SetMultiLineCells(multiLine);
    grid.SetCells(1, 1, QStringLiteral("..."));
    grid.OnGetCellColor = [](ListGrid*, int row, int col, GridDrawState, QBrush& brush, CellFont&) {
        if (row == 1 && col == 1)
            brush = QBrush(Red);
    };
    const QImage image = Grab(grid);
    const QRect cell = grid.CellRect(1, 1);
    // The three dots end far from the bottom right corner of a 60 x 40 cell, so red there means
    // that the whole cell was filled.
    QCOMPARE(Pixel(image, cell.right() - 1, cell.bottom() - 1) == Red, cornerRed);
    // Dots sit on the baseline, so a sample at the top of the text meets its background and not a
    // glyph.
    QCOMPARE(Pixel(image, cell.left() + 2, cell.top() + (multiLine ? 0 : 1)), Red); // behind the text
    // The handler leaves the brush alone for the neighbour, so red here would mean that the colour
    // of cell (1, 1) had leaked into the next one.
    QVERIFY(Pixel(image, grid.CellRect(2, 1).center().x(), grid.CellRect(2, 1).bottom() - 1) != Red);
}

void TestZAVgridPaint::multiLineCellSplitAtLimiter() {
    ListGrid grid;
    SetUp(grid, 4, 90);
    grid.SetMultiLineCells(true);
    // The text splits into "..", "" and "...". If the blank piece took up a line, the dots would
    // move to a third line, and both lower samples in this cell would turn out wrong.
    grid.SetCells(1, 1, QStringLiteral("..") + QChar(13) + QChar(13) + QStringLiteral("...")); // blank line dropped
    grid.SetCells(2, 1, QStringLiteral("...")); // one line without a limiter
    grid.OnGetCellColor = [](ListGrid*, int, int, GridDrawState, QBrush& brush, CellFont&) { brush = QBrush(Red); };
    const QImage image = Grab(grid);
    const int line = QFontMetrics(grid.font()).height();
    // Three lines must fit into the cell; otherwise the check for a missing third line would
    // sample outside it and prove nothing.
    QVERIFY(3 * line < 90);
    const QRect two = grid.CellRect(1, 1);
    QCOMPARE(Pixel(image, two.left() + 2, two.top()), Red);             // first line at the top edge
    QVERIFY(Pixel(image, two.left() + 1, two.top()) != Red);            // two pixels in from the left
    QCOMPARE(Pixel(image, two.left() + 2, two.top() + line), Red);      // second line directly below
    QVERIFY(Pixel(image, two.left() + 2, two.top() + 2 * line) != Red); // no third line
    const QRect one = grid.CellRect(2, 1);
    QCOMPARE(Pixel(image, one.left() + 2, one.top()), Red);
    QVERIFY(Pixel(image, one.left() + 2, one.top() + line) != Red);
}

void TestZAVgridPaint::multiLineEmptyTextDrawsNothing() {
    ListGrid grid;
    SetUp(grid, 4, 40);
    grid.SetMultiLineCells(true);
    // A null limiter does not stay null: the last check of this test reads back carriage return.
    grid.SetLineLimiter(QChar());
    grid.SetCells(1, 1, QString());
    grid.OnGetCellColor = [](ListGrid*, int, int, GridDrawState, QBrush& brush, CellFont&) { brush = QBrush(Red); };
    const QImage image = Grab(grid);
    const QRect cell = grid.CellRect(1, 1);
    // The brush is red for this cell, yet without text there is no text background. Every pixel is
    // tested so that even a narrow strip of red is found.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            QVERIFY(Pixel(image, x, y) != Red);
    QCOMPARE(grid.LineLimiter(), QChar(13));
}

void TestZAVgridPaint::colourEventCellsAndArgumentOrder_data() {
    QTest::addColumn<bool>("fixedCellColorEvent");
    QTest::addRow("non-fixed cells only") << false;
    QTest::addRow("fixed cells too") << true;
}

void TestZAVgridPaint::colourEventCellsAndArgumentOrder() {
    QFETCH(bool, fixedCellColorEvent);
    ListGrid grid;
    SetUp(grid, 4, 20);
    if (fixedCellColorEvent)
        grid.SetFunctions(FixedCellColorEvent);
    std::set<std::pair<int, int>> coloured; // (row, col) as the event passes them
    std::set<std::pair<int, int>> drawn;    // (row, col) of every cell drawn
    // No cell has these indexes, so a cell drawn before its colour event counts as out of order.
    std::pair<int, int> lastColoured{-1, -1};
    bool orderHolds = true;
    grid.OnGetCellColor = [&](ListGrid* sender, int row, int col, GridDrawState, QBrush&, CellFont&) {
        // On failure QCOMPARE returns from the handler only; the test function runs on, though the
        // test is recorded as failed.
        QCOMPARE(sender, &grid);
        coloured.insert({row, col});
        lastColoured = {row, col};
    };
    // This event passes column before row, the colour event row before column. With four rows and
    // three columns a mix-up shows in the sets: cell (row 3, col 1) would turn into (1, 3), which
    // does not exist.
    grid.OnDrawCell = [&](StringGrid*, int col, int row, const QRect&, GridDrawState state) {
        drawn.insert({row, col});
        const bool fixed = state & gdFixed;
        // A cell's colour event must be the latest one when the cell is drawn. Fixed cells are
        // exempt unless they get the event too.
        if ((!fixed || fixedCellColorEvent) && lastColoured != std::make_pair(row, col))
            orderHolds = false;
    };
    Grab(grid);
    QVERIFY(orderHolds);
    QCOMPARE(drawn.size(), size_t(4 * 3));
    std::set<std::pair<int, int>> expected;
    for (const auto& [row, col] : drawn)
        if (fixedCellColorEvent || (row >= 1 && col >= 1))
            expected.insert({row, col});
    QCOMPARE(coloured, expected);
}

void TestZAVgridPaint::defaultDrawingOffStillCallsEvents() {
    ListGrid grid;
    SetUp(grid, 4, 20);
    grid.SetDefaultDrawing(false);
    grid.SetCells(1, 1, QStringLiteral("Text"));
    int colourCalls = 0;
    int drawCalls = 0;
    grid.OnGetCellColor = [&](ListGrid*, int, int, GridDrawState, QBrush& brush, CellFont&) {
        ++colourCalls;
        brush = QBrush(Red);
    };
    grid.OnDrawCell = [&](StringGrid*, int, int, const QRect&, GridDrawState) { ++drawCalls; };
    const QImage image = Grab(grid);
    // Rows 1 to 3 times columns 1 and 2 get the colour event, while the draw event below also
    // covers the fixed cells.
    QCOMPARE(colourCalls, 3 * 2);
    QCOMPARE(drawCalls, 4 * 3);
    const QRect cell = grid.CellRect(1, 1);
    // The first sample lies where text background would start, the second where only a full cell
    // fill would reach.
    QVERIFY(Pixel(image, cell.left() + 2, cell.top() + 2) != Red);
    QVERIFY(Pixel(image, cell.right() - 1, cell.bottom() - 1) != Red);
}

void TestZAVgridPaint::fixedRowsStayOnScreenAfterScrolling() {
    ListGrid grid;
    SetUp(grid, 1000, 20);
    grid.SetFunctions(FixedCellColorEvent);
    // TopRow is read at paint time, so green follows the scrolling without a new handler.
    grid.OnGetCellColor = [](ListGrid* sender, int row, int, GridDrawState, QBrush& brush, CellFont&) {
        if (row == 0)
            brush = QBrush(Blue);
        else if (row == sender->TopRow())
            brush = QBrush(Green);
    };
    grid.SetRow(900); // moving the current cell scrolls it into view
    // At most 15 rows of 20 px fit into 300 px, so showing row 900 puts the top row well above
    // 800.
    QVERIFY(grid.TopRow() > 800);
    QImage image = Grab(grid);
    const QRect header = grid.CellRect(1, 0);
    QCOMPARE(header.top(), 0);
    QCOMPARE(Pixel(image, header.right() - 1, header.bottom() - 1), Blue);
    const QRect top = grid.CellRect(1, grid.TopRow());
    QCOMPARE(top.top(), header.bottom() + 1 + grid.GridLineWidth());
    QCOMPARE(Pixel(image, top.right() - 1, top.bottom() - 1), Green);

    grid.verticalScrollBar()->setValue(500);
    QCOMPARE(grid.TopRow(), 500);
    image = Grab(grid);
    // The rectangles from before the scroll are reused on purpose: header and first scrolled row
    // keep their place whatever TopRow is.
    QCOMPARE(Pixel(image, header.right() - 1, header.bottom() - 1), Blue);
    QCOMPARE(Pixel(image, top.right() - 1, top.bottom() - 1), Green);
    QVERIFY(grid.CellRect(1, 499).isEmpty());
}

// The cost of a paint must not depend on the number of rows: only cells on screen are drawn.
void TestZAVgridPaint::paintDrawsOnlyVisibleCells() {
    QList<int> counts;
    for (int rows : {100, 100'000}) {
        ListGrid grid;
        SetUp(grid, rows, 20);
        for (int r = 1; r < rows; ++r)
            grid.SetCells(1, r, QStringLiteral("Zeile %1").arg(r));
        Grab(grid); // the first paint brings the header lists to size
        int drawn = 0;
        // Installed after the first Grab, so only the second paint is counted.
        grid.OnDrawCell = [&drawn](StringGrid*, int, int, const QRect&, GridDrawState) { ++drawn; };
        // Starting in the middle (50 or 50000) leaves enough rows below to fill the viewport in
        // both grids, which makes the counts comparable.
        grid.SetTopRow(rows / 2);
        Grab(grid);
        counts.append(drawn);
    }
    QCOMPARE(counts.at(0), counts.at(1));
    QVERIFY(counts.at(0) < 3 * 20);
}

void TestZAVgridPaint::synchroHeadersFillsBlankTitles() {
    ListGrid grid;
    SetUp(grid, 3, 20);
    grid.SetFunctions(SynchroHeaders);
    grid.SetCells(0, 1, QStringLiteral("erste"));
    grid.SetCells(2, 0, QStringLiteral("Titel"));
    // Entry 0 belongs to row 1, so the blank is replaced by "erste" from cell (0, 1), while
    // "behalten" is kept. A single space counts as blank. HeaderRow has no such shift: its entry 2
    // is column 2.
    grid.HeaderColumn() = {" ", "behalten"};
    Grab(grid);
    QCOMPARE(grid.HeaderColumn().mid(0, 2), QStringList({"erste", "behalten"}));
    QCOMPARE(grid.HeaderRow().at(2), QStringLiteral("Titel"));
}

// QTEST_MAIN creates the QApplication that widgets and grabbing need.
QTEST_MAIN(TestZAVgridPaint)
#include "tst_ListGridPaint.moc"
