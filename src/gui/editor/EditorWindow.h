// The editor window: both appointment lists, the warning days and the login check.
#pragma once

#include "core/AppWindows.h"
#include "core/editor/EditorFile.h"
#include "gui/grid/ListGrid.h"

#include <QDialog>
#include <QUrl>
#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QFrame;
class QLabel;
class EditorExchange;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;

// Changes live in the window until "&Beenden" checks the dates, brings the autostart entry in
// line, saves everything in one write and runs the reminder check; every other way of closing
// discards them.
class EditorWindow : public QDialog, private EditorFileWindow {
    Q_OBJECT
public:
    // Loads the data file. Passed one-time appointments are announced, and leave the list, once
    // the window is shown.
    explicit EditorWindow(AppWindows& windows, QWidget* parent = nullptr);
    ~EditorWindow() override;

    QTabWidget* pages;
    QWidget* recurringPage;
    QWidget* oneTimePage;
    ListGrid* recurringGrid;
    QPushButton* addButton;
    QPushButton* deleteButton;
    QStatusBar* statusBar;
    QLabel* dateLabel;
    QLabel* timeLabel;
    QPushButton* clearButton;
    QFrame* settingsPanel;
    QLabel* warningDaysLabel;
    QSpinBox* warningDaysEdit;
    QLabel* daysAheadLabel;
    ListGrid* oneTimeGrid;
    QTimer* clockTimer;
    QPushButton* discardButton;
    QPushButton* saveButton;
    QCheckBox* autoStartBox;
    QPushButton* infoButton;
    EditorExchange* exchange;

    void ShowClock();
    void LoadData();
    void DiscardAndClose();
    // Checks the dates, then saves and runs the reminder check; stays open on a bad date or when
    // the user keeps another copy's save.
    void SaveAndClose();
    void AnnounceSaved();
    void AddRow();
    void DeleteCurrentRow();
    // Empties the active list after the user confirmed.
    void ClearActiveList();
    void ShowInfo();
    void ChooseInplaceStyle(ListGrid* sender, int col, int row, InplaceStyle& style);
    void PickDate(ListGrid* sender, int col, int row);
    void OpenHelpOnF1(int key);

    // 0 for the recurring page, 1 for the one-time page.
    int ActivePage() const;
    // Normalises the grid's date cells; true when a cell is no date (warned, cursor on it).
    bool NormalizeDates(ListGrid* grid);

    bool AutoStartOn() const { return file_.AutoStartOn(); }

    // Opens the help page; tests replace it so that no browser starts.
    // The opener returns false when the desktop has no program to open the page with.
    using HelpOpener = std::function<bool(const QUrl&)>;
    static void SetHelpOpenerForTesting(HelpOpener opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Every way of closing keeps the window's size for the next opening.
    void done(int result) override;

private:
    // One of the two lists: its grid on its page, and the date rules it goes by.
    struct AppointmentList {
        DateList dates;
        ListGrid* grid;
        QWidget* page;
    };

    const AppointmentList& List(DateList dates) const;
    const AppointmentList& ListOf(const ListGrid* grid) const;
    const AppointmentList& ActiveList() const;
    void CreateComponents();
    void SetupGrid(ListGrid* grid, int textColumnWidth);
    void FitPanelTexts();
    // The window grows from the size its texts need, at least its design size: the lists take
    // the room, the buttons keep to the right edge, the panel and status bar to the bottom.
    void SetUpResizing();
    void LayOutControls();
    void RemovePassedAppointments();
    bool SwitchPageKey(const QKeyEvent* event);

    // EditorFileWindow
    void LoadList(DateList dates, IniFile& file) override;
    void WriteList(DateList dates, IniFile& file) override;
    std::string ListName(DateList dates) const override;
    int WarningDays() override;
    bool AutoStartWanted() const override;
    bool ConfirmReplacingChanges() override;
    void ShowWarning(const std::string& text) override;

    AppWindows& windows_;
    std::array<AppointmentList, 2> lists_{};
    EditorFile file_;
    QSize openedSize_;
    int laidOutListWidth_ = 0;
    bool passedAnnounced_ = false;
};

// Removes the data rows whose date and text are both blank.
void TrimCells(ListGrid* grid);

// Editor mode: creates the editor without owner, shows it modally and frees it.
void RunEditorWindow(AppWindows& windows);
