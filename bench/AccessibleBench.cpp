// The editor opened on large lists with the accessibility bridge on or off: what the grid's
// table interface costs a user without a screen reader (nothing is created) and with one.
// Run it on xcb under Xvfb, once inside a session D-Bus with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
// (the bridge on, as with a screen reader running) and once without a bus (the bridge off).
//
//   bench_accessible DATA-HOME
#include "BenchTiming.h"
#include "RecordingWindows.h"
#include "gui/editor/EditorWindow.h"
#include "gui/grid/ListGrid.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
using bench::Samples;

// Until the window system and the bridge have handled what the step caused.
void Settle() {
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
}

// What a screen reader asks when the list gets the focus: the table's size, its headers and
// the cells of one screen.
int ReadScreen(ListGrid* grid) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid);
    QAccessibleTableInterface* table = iface->tableInterface();
    int chars = table->rowCount() + table->columnCount();
    for (int c = 0; c < table->columnCount(); ++c)
        chars += int(table->columnDescription(c).size());
    for (int r = grid->TopRow() - grid->FixedRows(); r < grid->TopRow() + 20 && r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            chars += int(table->cellAt(r, c)->text(QAccessible::Name).size());
    return chars;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DATA-HOME\n", argv[0]);
        return 2;
    }
    QTemporaryDir config;
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", argv[1], 1);
    QApplication app(argc, argv);
    // The bridge connects to the accessibility bus in the background.
    QElapsedTimer waited;
    waited.start();
    while (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") && !QAccessible::isActive() &&
           waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const bool bridge = QAccessible::isActive();

    RecordingWindows windows;
    Samples open, read, move;
    int rows = 0;
    for (int round = 0; round <= 7; ++round) {
        std::unique_ptr<EditorWindow> form;
        open.Time([&] {
            form = std::make_unique<EditorWindow>(windows);
            form->show();
            form->grab();
            Settle();
        });
        rows = form->recurringGrid->RowCount() - 1;
        form->recurringGrid->setFocus();
        Settle();
        read.Time([&] { ReadScreen(form->recurringGrid); });
        move.Time([&] {
            for (int i = 0; i < 100; ++i)
                form->recurringGrid->SetRow(1 + (i * 97) % rows);
            Settle();
        });
        if (round == 0)
            open = read = move = {};
    }
    std::printf("accessibility bridge %s (platform %s), %d recurring appointments\n", bridge ? "on" : "off",
                qPrintable(QApplication::platformName()), rows);
    bench::PrintHeader();
    bench::PrintRow("open the editor (load, show, first paint)", open.Median());
    bench::PrintRow("read one screen of the list as a screen reader", read.Median());
    bench::PrintRow("move the current cell 100 times", move.Median());
    return 0;
}
