// How the editor window grows: a window of the design's layout that the user may enlarge, and
// whose size is kept for the next opening.
#include "gui/editor/EditorWindow.h"

#include "core/editor/EditorSize.h"

#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>

namespace {
// The design's window and the places it gives the lists, the button column, the panel and the
// status bar; what the window has beyond it goes to the lists.
constexpr int DesignWidth = 390;
constexpr int DesignHeight = 366;
constexpr QRect DesignPages(0, 0, 281, 305);
constexpr int DesignButtonsX = 296;
constexpr int DesignPanelY = 312;
constexpr int DesignStatusBarY = 347;
// A text column the user narrowed by hand stays this wide when the window shrinks.
constexpr int NarrowestTextColumn = 16;

// The room a window may take on its screen, its frame included (a window not yet shown has no
// frame: room for common borders and a title bar is kept).
QSize RoomOnScreen(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    const QSize frame = window->frameGeometry().size() - window->size();
    return screen->availableGeometry().size() - frame.expandedTo(QSize(16, 40));
}
} // namespace

void EditorWindow::SetUpResizing() {
    setMinimumSize(size());
    laidOutListWidth_ = DesignPages.width();
    // A size the file cannot hold, or one for a larger screen than this, is not taken as it is.
    if (const std::optional<WindowSize> stored = ReadEditorSize(EditorSizeFileName()))
        resize(QSize(stored->width, stored->height).boundedTo(RoomOnScreen(this)).expandedTo(minimumSize()));
    openedSize_ = size();
    LayOutControls();
}

void EditorWindow::LayOutControls() {
    const int wider = width() - DesignWidth;
    const int taller = height() - DesignHeight;
    pages->setGeometry(DesignPages.adjusted(0, 0, wider, taller));
    for (QPushButton* button : {addButton, deleteButton, clearButton, discardButton, saveButton, infoButton})
        button->move(DesignButtonsX + wider, button->y());
    settingsPanel->setGeometry(0, DesignPanelY + taller, width(), settingsPanel->height());
    statusBar->setGeometry(0, DesignStatusBarY + taller, width(), statusBar->height());
    // The date column keeps its width; the text column takes what the lists gain or lose, so
    // that a width the user gave it by hand is kept too.
    const int gained = pages->width() - laidOutListWidth_;
    laidOutListWidth_ = pages->width();
    if (gained != 0)
        for (ListGrid* grid : {recurringGrid, oneTimeGrid})
            grid->SetColWidths(1, std::max(grid->ColWidths(1) + gained, NarrowestTextColumn));
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOutControls();
}

// The size is a convenience: where it cannot be written, the next opening takes the design's.
// A maximised window keeps the size it had before.
void EditorWindow::done(int result) {
    if (size() != openedSize_ && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        WriteEditorSize(EditorSizeFileName(), WindowSize{width(), height()});
    QDialog::done(result);
}
