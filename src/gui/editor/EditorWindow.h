// The editor window: both appointment lists, the warning days and the login check.
#pragma once

#include "core/AppWindows.h"
#include "gui/grid/ListGrid.h"

#include <QDialog>
#include <QUrl>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTimer;
class DataFile;

// Changes live in the window until "&Beenden" checks the dates, brings the autostart entry in
// line, saves everything in one write and runs the reminder check; every other way of closing
// discards them.
class EditorWindow : public QDialog {
    Q_OBJECT
public:
    // Runs FormCreate: loads the data file and announces passed one-time appointments.
    explicit EditorWindow(AppWindows& windows, QWidget* parent = nullptr);
    ~EditorWindow() override;

    QTabWidget* PageControl1;
    QWidget* RegTerm;
    QWidget* TermOnce;
    ListGrid* Grid1;
    QPushButton* AddBtn;
    QPushButton* DeleteBtn;
    QStatusBar* StatusBar;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    QPushButton* NewBtn;
    QFrame* Panel1;
    QLabel* Label1;
    QSpinBox* SpinEdit1;
    QLabel* Label2;
    ListGrid* Grid2;
    QTimer* Timer1;
    QPushButton* CancelBtn;
    QPushButton* CloseBtn;
    QCheckBox* CBAutostart;
    QPushButton* InfoBtn;

    void Timer1Timer();
    void FormCreate();
    void CancelBtnClick();
    void CloseBtnClick();
    void AddBtnClick();
    void DeleteBtnClick();
    void NewBtnClick();
    void InfoBtnClick();
    void GridGetInplaceStyle(ListGrid* sender, int col, int row, InplaceStyle& style);
    void GridEditButtonClick(ListGrid* sender, int col, int row);
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);

    // 0 for the recurring page, 1 for the one-time page.
    int GetActivePage() const;
    // Creates or deletes the autostart entry and the daily check when `value` differs from the
    // state at opening; kept on, renews those that no longer start this program.
    void CheckAutoStart(bool value);
    // Normalises the grid's date cells; true when a cell is no date (warned, cursor on it).
    bool DatenChecking(ListGrid* grid);

    bool AutoStartOn() const { return FAutoStartOn; }

    // Opens the help page; tests replace it so that no browser starts.
    using HelpOpener = std::function<void(const QUrl&)>;
    static void SetHelpOpenerForTesting(HelpOpener opener);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // What a save replaces (both lists and the two settings), as the data file holds it.
    using StoredState = std::vector<std::string>;
    StoredState ReadStoredState(const DataFile& file) const;
    bool LoadList(ListGrid* grid, const QString& section);
    bool ListLoaded(const ListGrid* grid) const;
    QString ListName(const ListGrid* grid) const;
    bool ConfirmReplacingChanges();
    bool SaveData();
    void CreateComponents();
    void SetupGrid(ListGrid* grid, int textColumnWidth);
    void FitPanelTexts();
    ListGrid* ActiveGrid() const;
    void RunFormCreate();
    bool SwitchPageKey(const QKeyEvent* event);

    AppWindows& windows_;
    std::unique_ptr<DataFile> FDataFile;
    // The state this window loaded, or the one the user agreed to replace; none when the file
    // could not be read. A save that finds another state asks before it replaces it.
    std::optional<StoredState> FLoaded;
    // Whether each list (Grid1, Grid2) loaded whole: one that did not is never saved.
    std::array<bool, 2> FListLoaded{true, true};
    bool FAutoStartOn = false;
    QString FCurrentYear;
};

// Removes the data rows whose date and text are both blank.
void TrimCells(ListGrid* grid);

// Editor mode: creates the editor without owner, shows it modally and frees it.
void RunEditorWindow(AppWindows& windows);
