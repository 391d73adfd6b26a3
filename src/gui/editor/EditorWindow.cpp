#include "gui/editor/EditorWindow.h"
#include "gui/editor/WarningDaysEdit.h"

#include "core/editor/DateChecking.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/platform/HelpFile.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DateText.h"
#include "core/text/Blanks.h"
#include "gui/editor/DatePicker.h"
#include "gui/editor/EditorExchange.h"
#include "gui/errors/GuardedCall.h"
#include "gui/grid/InplaceEdit.h"
#include "gui/widgets/DesignFont.h"
#include "gui/widgets/FocusFrame.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/MessageDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {
const QString ProductName = QStringLiteral(ZAV_PRODUCT_NAME);
const QString ProductVersion = QStringLiteral(ZAV_PRODUCT_VERSION);
const QString LegalCopyright = QStringLiteral(ZAV_LEGAL_COPYRIGHT);
const QString SupportEmail = QStringLiteral(ZAV_SUPPORT_EMAIL);

EditorWindow::HelpOpener& helpOpener() {
    static EditorWindow::HelpOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

bool isBlank(const QString& text) {
    return IsBlankText(text.toStdString());
}

QDate toQDate(std::chrono::year_month_day d) {
    return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())));
}

// The long time format without the time zone, as the clock in a status bar shows it.
QString longTimeFormat() {
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text, const QString& hint, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(hint);
    button->setGeometry(geometry);
    return button;
}
} // namespace

EditorWindow::EditorWindow(AppWindows& windows, QWidget* parent)
    : QDialog(parent)
    , windows_(windows) {
    CreateComponents();
    lists_ = {AppointmentList{DateList::Recurring, recurringGrid, recurringPage},
              AppointmentList{DateList::OneTime, oneTimeGrid, oneTimePage}};
    qApp->installEventFilter(this);
    // An error while loading is reported by the application's exception dialog, and the window
    // still opens with what was loaded.
    RunGuarded(this, [this] { LoadData(); });
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::CreateComponents() {
    setObjectName(QStringLiteral("DiziraDditForm"));
    setWindowTitle(ProductName);
    resize(390, 366);
    setFont(DesignFonts({QStringLiteral("MS Sans Serif")}).PixelFont(QStringLiteral("MS Sans Serif"), 11));

    pages = new FocusTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    pages->setGeometry(0, 0, 281, 305);
    recurringPage = new QWidget;
    recurringPage->setObjectName(QStringLiteral("RegTerm"));
    oneTimePage = new QWidget;
    oneTimePage->setObjectName(QStringLiteral("TermOnce"));
    pages->addTab(recurringPage, QStringLiteral("Regelmäßige Ruduroz"));
    pages->addTab(oneTimePage, QStringLiteral("Einmalige Ruduroz"));

    recurringGrid = new ListGrid(recurringPage);
    recurringGrid->setObjectName(QStringLiteral("Grid1"));
    SetupGrid(recurringGrid, 175);
    oneTimeGrid = new ListGrid(oneTimePage);
    oneTimeGrid->setObjectName(QStringLiteral("Grid2"));
    SetupGrid(oneTimeGrid, 172);
    oneTimeGrid->GetInplaceStyle = [this](ListGrid* s, int c, int r, InplaceStyle& st) {
        ChooseInplaceStyle(s, c, r, st);
    };
    oneTimeGrid->OnEditButtonClick = [this](ListGrid* s, int c, int r) { PickDate(s, c, r); };
    oneTimeGrid->SetEditButtonName(QStringLiteral("Datum auswählen"));
    recurringGrid->setAccessibleName(QStringLiteral("Regelmäßige Ruduroz"));
    oneTimeGrid->setAccessibleName(QStringLiteral("Einmalige Ruduroz"));

    addButton = makeButton(this, "AddBtn", QStringLiteral("&Hinzufügen"), QStringLiteral("Neuen Termin hinzufügen."),
                           {296, 8, 81, 25});
    deleteButton = makeButton(this, "DeleteBtn", QStringLiteral("&Löschen"),
                              QStringLiteral("Markierten Termin löschen."), {296, 62, 81, 25});

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar"));
    statusBar->setGeometry(0, 347, 390, 19);
    statusBar->setSizeGripEnabled(false);
    dateLabel = new QLabel(statusBar);
    dateLabel->setObjectName(QStringLiteral("StatusPanel0"));
    dateLabel->setFixedWidth(150);
    timeLabel = new QLabel(statusBar);
    timeLabel->setObjectName(QStringLiteral("StatusPanel1"));
    timeLabel->setFixedWidth(100);
    statusBar->addWidget(dateLabel);
    statusBar->addWidget(timeLabel);

    clearButton =
        makeButton(this, "NewBtn", QStringLiteral("&Neu"), QStringLiteral("Alle Ruduroz löschen."), {296, 117, 81, 25});

    settingsPanel = new QFrame(this);
    settingsPanel->setObjectName(QStringLiteral("Panel1"));
    settingsPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    settingsPanel->setGeometry(0, 312, 390, 35);
    const QString warningDaysHint = QStringLiteral("Vorwarntage bestimmen.");
    warningDaysLabel = new QLabel(QStringLiteral("T&ermine "), settingsPanel);
    warningDaysLabel->setObjectName(QStringLiteral("Label1"));
    warningDaysLabel->setToolTip(warningDaysHint);
    warningDaysLabel->move(17, 11);
    warningDaysLabel->adjustSize();
    warningDaysEdit = new WarningDaysEdit(settingsPanel);
    warningDaysEdit->setObjectName(QStringLiteral("SpinEdit1"));
    warningDaysEdit->setRange(0, MaxWarningDays);
    warningDaysEdit->setValue(4);
    warningDaysEdit->setToolTip(warningDaysHint);
    warningDaysEdit->setGeometry(65, 7, 49, 22);
    warningDaysLabel->setBuddy(warningDaysEdit);
    daysAheadLabel = new QLabel(QStringLiteral("Tage vorher anzeigen."), settingsPanel);
    daysAheadLabel->setObjectName(QStringLiteral("Label2"));
    daysAheadLabel->setToolTip(warningDaysHint);
    daysAheadLabel->move(121, 11);
    daysAheadLabel->adjustSize();

    clockTimer = new QTimer(this);
    clockTimer->setObjectName(QStringLiteral("Timer1"));
    clockTimer->setInterval(1000);
    connect(clockTimer, &QTimer::timeout, this, Guarded(this, &EditorWindow::ShowClock));
    clockTimer->start();

    discardButton =
        makeButton(this, "CancelBtn", QStringLiteral("&Schließen"),
                   QStringLiteral("ZAV Ruduroz beenden und Änderungen nicht speichern."), {296, 171, 81, 25});
    saveButton = makeButton(this, "CloseBtn", QStringLiteral("&Beenden"),
                            QStringLiteral("ZAV Ruduroz beenden und Änderungen speichern."), {296, 226, 81, 25});
    saveButton->setDefault(true);

    autoStartBox = new QCheckBox(QStringLiteral("Bei jedem Start &prüfen"), settingsPanel);
    autoStartBox->setObjectName(QStringLiteral("CBAutostart"));
    autoStartBox->setToolTip(QStringLiteral("Auswählen, ob die Ruduroz bei jeder Anmeldung überprüft\nwerden soll."));
    autoStartBox->setGeometry(248, 8, 130, 17);

    FitPanelTexts();

    infoButton = makeButton(this, "InfoBtn", QStringLiteral("&Info"),
                            QStringLiteral("Info über ZAV Ruduroz 1.1 anzeigen."), {296, 280, 81, 25});

    connect(discardButton, &QPushButton::clicked, this, Guarded(this, &EditorWindow::DiscardAndClose));
    connect(saveButton, &QPushButton::clicked, this, Guarded(this, &EditorWindow::SaveAndClose));
    connect(addButton, &QPushButton::clicked, this, Guarded(this, &EditorWindow::AddRow));
    connect(deleteButton, &QPushButton::clicked, this, Guarded(this, &EditorWindow::DeleteCurrentRow));
    connect(clearButton, &QPushButton::clicked, this, Guarded(this, &EditorWindow::ClearActiveList));
    connect(infoButton, &QPushButton::clicked, this, Guarded(this, &EditorWindow::ShowInfo));

    QWidget::setTabOrder(pages, recurringGrid);
    QWidget::setTabOrder(recurringGrid, oneTimeGrid);
    QWidget::setTabOrder(oneTimeGrid, addButton);
    QWidget::setTabOrder(addButton, deleteButton);
    QWidget::setTabOrder(deleteButton, clearButton);
    QWidget::setTabOrder(clearButton, discardButton);
    QWidget::setTabOrder(discardButton, saveButton);
    QWidget::setTabOrder(saveButton, infoButton);
    QWidget::setTabOrder(infoButton, warningDaysEdit);
    QWidget::setTabOrder(warningDaysEdit, autoStartBox);

    SetUpResizing();

    pages->setCurrentIndex(0);
    exchange = new EditorExchange(*this);
}

// The check box as wide as its text needs in the fonts at hand. Where the panel's right edge
// would cut it, it moves left into the gap after "Tage vorher anzeigen.", and only where that
// is not enough does the window grow.
void EditorWindow::FitPanelTexts() {
    const QSize hint = autoStartBox->sizeHint();
    const int boxWidth = std::max(130, hint.width());
    const int right = settingsPanel->width() - 4;
    const int x = std::max(std::min(248, right - boxWidth), daysAheadLabel->geometry().right() + 6);
    autoStartBox->setGeometry(x, 8, boxWidth, std::max(17, hint.height()));
    const int overflow = autoStartBox->geometry().right() + 1 - right;
    if (overflow > 0) {
        resize(width() + overflow, height());
        settingsPanel->resize(settingsPanel->width() + overflow, settingsPanel->height());
        statusBar->resize(statusBar->width() + overflow, statusBar->height());
    }
}

void EditorWindow::SetupGrid(ListGrid* grid, int textColumnWidth) {
    auto* layout = new QVBoxLayout(grid->parentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
    grid->SetColCount(2);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetRowCount(2);
    grid->SetDefaultRowHeight(18);
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing | goEditing | goTabs |
                     goAlwaysShowEditor);
    grid->SetCellDelimiter(QLatin1Char(','));
    grid->SetLineLimiter(QChar(13));
    grid->SetHeaderRow({QStringLiteral("Datum"), QStringLiteral("Termin")});
    grid->SetHeaderColumn({QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")});
    grid->SetFunctions({});
    grid->SetReadOnlyEditor(false);
    grid->SetColWidths(0, 84);
    grid->SetColWidths(1, textColumnWidth);
    grid->FinishSetup();
    // Without a fixed column the cursor starts on the date cell.
    grid->FocusCell(0, 1);
}

void EditorWindow::ShowClock() {
    LocalDateTime now = LocalNow();
    QLocale locale;
    dateLabel->setText(locale.toString(toQDate(now.date), QLocale::ShortFormat));
    QTime time(int(now.time.hours().count()), int(now.time.minutes().count()), int(now.time.seconds().count()));
    timeLabel->setText(locale.toString(time, longTimeFormat()));
}

void EditorWindow::LoadData() {
    ShowClock();
    const EditorSettings settings = file_.Load(*this);
    warningDaysEdit->setValue(settings.warningDays);
    autoStartBox->setChecked(settings.autoStartOn);
    setWindowTitle(ProductName + QLatin1Char(' ') + ProductVersion);
}

// Each passed one-time appointment is announced and leaves the list; the file keeps it until
// the next save.
void EditorWindow::RemovePassedAppointments() {
    const std::chrono::year_month_day today = Today();
    for (int row = oneTimeGrid->RowCount() - 1; row >= 1; --row) {
        const QString date = oneTimeGrid->Cells(0, row);
        bool passed = false;
        try {
            passed = OneTimeDatePassed(date.toStdString(), today);
        } catch (const EConvertError&) {
            // Left in the list: the date check of the next save names it to the user.
            continue;
        }
        if (!passed)
            continue;
        MessageBox::show(this, QMessageBox::Information, QStringLiteral("Information"),
                         QStringLiteral("Termin am ") + date + QStringLiteral(" verstrichen: ") +
                             oneTimeGrid->Cells(1, row),
                         QMessageBox::Ok);
        oneTimeGrid->DeleteRow(row);
    }
}

const EditorWindow::AppointmentList& EditorWindow::List(DateList dates) const {
    return lists_[dates == DateList::Recurring ? 0 : 1];
}

const EditorWindow::AppointmentList& EditorWindow::ListOf(const ListGrid* grid) const {
    return grid == lists_[0].grid ? lists_[0] : lists_[1];
}

// A list that does not load whole is shown empty.
void EditorWindow::LoadList(DateList dates, IniFile& file) {
    ListGrid* grid = List(dates).grid;
    try {
        grid->LoadFromIni(&file, QString::fromUtf8(ListSection(dates)), false);
    } catch (const std::exception&) {
        grid->SetRowCount(2);
        grid->ClearRow(1);
        throw;
    }
}

void EditorWindow::WriteList(DateList dates, IniFile& file) {
    ListGrid* grid = List(dates).grid;
    TrimCells(grid);
    grid->SaveToIni(&file, QString::fromUtf8(ListSection(dates)), false, true);
}

std::string EditorWindow::ListName(DateList dates) const {
    return pages->tabText(pages->indexOf(List(dates).page)).toStdString();
}

int EditorWindow::WarningDays() {
    warningDaysEdit->interpretText(); // a value still being typed is brought into range, as on leaving the field
    return warningDaysEdit->value();
}

bool EditorWindow::AutoStartWanted() const {
    return autoStartBox->isChecked();
}

bool EditorWindow::ConfirmReplacingChanges() {
    auto answer = MessageBox::show(
        this, QMessageBox::Question, QStringLiteral("Confirm"),
        QStringLiteral("Die Termine wurden geändert, seit dieses Fenster sie geladen hat, zum Beispiel in einem "
                       "zweiten Fenster von ZAV Ruduroz.\n\nSollen sie durch die Termine dieses Fensters ersetzt "
                       "werden?"),
        QMessageBox::Yes | QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void EditorWindow::ShowWarning(const std::string& text) {
    ShowMessageDialog(QString::fromStdString(text), mkWarning, mbOK, true);
}

int EditorWindow::ActivePage() const {
    return pages->currentIndex() == 0 ? 0 : 1;
}

const EditorWindow::AppointmentList& EditorWindow::ActiveList() const {
    return lists_[ActivePage()];
}

void EditorWindow::AddRow() {
    ListGrid* grid = ActiveList().grid;
    grid->SetRowCount(grid->RowCount() + 1);
    grid->ClearRow(grid->RowCount() - 1);
}

void EditorWindow::DeleteCurrentRow() {
    ListGrid* grid = ActiveList().grid;
    grid->DeleteRow(grid->Row());
}

void EditorWindow::ClearActiveList() {
    auto answer = MessageBox::show(this, QMessageBox::Question, QStringLiteral("Confirm"),
                                   QStringLiteral("Sollen alle Ruduroz auf dieser Seite wirklich gelöscht werden?"),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    ListGrid* grid = ActiveList().grid;
    grid->Clear();
    grid->SetRowCount(2);
    while (grid->HeaderRow().size() < 2)
        grid->HeaderRow().append(QString());
    grid->HeaderRow()[0] = QStringLiteral("Datum");
    grid->HeaderRow()[1] = QStringLiteral("Termin");
    grid->CopyHeadersToCells();
}

void EditorWindow::DiscardAndClose() {
    reject();
}

void EditorWindow::SaveAndClose() {
    // What is typed in a cell counts, whether or not the cell was left.
    for (const AppointmentList& list : lists_)
        list.grid->CommitEditor();
    // Each list is checked on its page, the recurring one first, so that a warning shows its cell.
    for (const AppointmentList& list : lists_) {
        pages->setCurrentWidget(list.page);
        if (file_.ListLoaded(list.dates) && list.grid->RowCount() > 1 && NormalizeDates(list.grid))
            return;
    }
    if (!file_.Save(*this))
        return;
    AnnounceSaved();
    RunDueCheck(windows_, CheckCaller::AfterSave);
    accept();
}

// A screen reader says that the lists were saved before the reminders speak or the window
// closes: a notice in the status bar takes the focus, which a reader speaks, and asks for no
// confirmation. The reader asks the program about the focus after the fact, so the window
// answers a moment longer.
void EditorWindow::AnnounceSaved() {
    if (!QAccessible::isActive())
        return;
    auto* notice = statusBar->findChild<QLabel*>(QStringLiteral("SavedNotice"));
    if (!notice) {
        notice = new QLabel(QStringLiteral("Gespeichert."), statusBar);
        notice->setObjectName(QStringLiteral("SavedNotice"));
        notice->setFocusPolicy(Qt::StrongFocus);
        statusBar->addWidget(notice);
    }
    notice->show();
    notice->setFocus(Qt::OtherFocusReason);
    QEventLoop answering;
    QTimer::singleShot(2500, &answering, &QEventLoop::quit);
    answering.exec(QEventLoop::ExcludeUserInputEvents);
}

void EditorWindow::ShowInfo() {
    const QString text = ProductName + QLatin1Char(' ') + ProductVersion + QStringLiteral("\n\n") + LegalCopyright +
                         QStringLiteral(" \n") + QStringLiteral("E-Mail: ") + SupportEmail;
    ShowMessageDialog(text, mkInformation, mbOK, true);
}

void EditorWindow::ChooseInplaceStyle(ListGrid*, int col, int, InplaceStyle& style) {
    if (col == 0)
        style = isButton;
}

void EditorWindow::PickDate(ListGrid* grid, int col, int row) {
    grid->CommitEditor();
    // The picker opens at the date the save would store, so a date without a year starts at its
    // next occurrence rather than in the current year.
    QDate start = toQDate(Today());
    try {
        if (auto stored = NormalizeDateCell(grid->Cells(col, row).toStdString(), ListOf(grid).dates, Today()))
            start = toQDate(StrToDate(*stored));
    } catch (const std::exception&) {
    }
    std::optional<QDate> chosen = DatePicker::SelectDate(this, start, QStringLiteral("Bitte Datum auswählen:"));
    if (chosen)
        grid->SetCells(col, row, chosen->toString(QStringLiteral("dd.MM.yyyy")));
}

void EditorWindow::OpenHelpOnF1(int key) {
    if (key != Qt::Key_F1)
        return;
    const QString help = QString::fromStdString(HelpFilePath());
    if (!QFileInfo::exists(help)) {
        ShowMessageDialog(QStringLiteral("Die Hilfe-Datei hilfe.html konnte nicht gefunden werden!"), mkWarning, mbOK,
                          true);
        return;
    }
    // Without a program for web pages the desktop says nothing: the user must learn where the page is.
    if (!helpOpener()(QUrl::fromLocalFile(help)))
        ShowMessageDialog(QStringLiteral("Die Hilfe konnte nicht angezeigt werden, weil kein Programm zum Öffnen von "
                                         "Webseiten eingerichtet ist.\n\nDie Hilfe-Datei liegt hier:\n%1")
                              .arg(QDir::toNativeSeparators(help)),
                          mkWarning, mbOK, true);
}

void EditorWindow::SetHelpOpenerForTesting(HelpOpener opener) {
    helpOpener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

bool EditorWindow::NormalizeDates(ListGrid* grid) {
    std::vector<std::string> cells, texts;
    for (int row = 1; row < grid->RowCount(); ++row) {
        cells.push_back(grid->Cells(0, row).toStdString());
        texts.push_back(grid->Cells(1, row).toStdString());
    }
    const std::vector<std::string> typed = cells;
    std::optional<std::size_t> bad = NormalizeDateColumn(cells, texts, ListOf(grid).dates, Today());
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] != typed[i])
            grid->SetCells(0, int(i) + 1, QString::fromStdString(cells[i]));
    if (bad) {
        const std::string message =
            IsBlankText(typed[*bad]) ? MissingDateMessage(texts[*bad]) : InvalidDateMessage(typed[*bad]);
        MessageBox::show(this, QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(message),
                         QMessageBox::Ok);
        grid->FocusCell(0, int(*bad) + 1);
    }
    grid->setFocus();
    // Selected, so that the correction replaces the bad date instead of being appended to it.
    if (bad && grid->InplaceEditor())
        grid->InplaceEditor()->SelectAllFromStart();
    return bad.has_value();
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // A key travels from the focused widget up to its parents; it is seen once, at its start.
        // The window's own focus widget, not the application's: a message box opened by the key
        // leaves the application without one until the window is active again, and the key,
        // still travelling, would otherwise be taken for a new one when it reaches the window.
        QWidget* first = focusWidget() ? focusWidget() : this;
        if (watched == first) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            if (SwitchPageKey(keyEvent))
                return true;
            OpenHelpOnF1(keyEvent->key());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ctrl+Page Down and Ctrl+Tab, Ctrl+Page Up and Ctrl+Shift+Tab turn the pages from anywhere in
// the window, as in other desktop programs; plain Tab walks through the cells and on to the
// next control.
bool EditorWindow::SwitchPageKey(const QKeyEvent* event) {
    const bool forward = (event->modifiers() == Qt::ControlModifier &&
                          (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Tab));
    const bool back = (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_PageUp) ||
                      (event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                       (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_Tab));
    if (!forward && !back)
        return false;
    const int count = pages->count();
    const int step = forward ? 1 : count - 1;
    QWidget* focus = focusWidget();
    const bool focusOnPage = focus && pages->currentWidget()->isAncestorOf(focus);
    pages->setCurrentIndex((pages->currentIndex() + step) % count);
    if (focusOnPage) {
        ListGrid* grid = ActiveList().grid;
        grid->setFocus(Qt::TabFocusReason);
        // Selected as after Tab, so that what is typed replaces the cell instead of going in
        // front of it.
        if (grid->InplaceEditor())
            grid->InplaceEditor()->SelectAllFromStart();
    }
    return true;
}

void EditorWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window opens with the focus on the tab bar: mark it, as after a Tab key.
    setAttribute(Qt::WA_KeyboardFocusChange);
    // Passed appointments are announced over the window, so it must be on the screen first.
    if (!passedAnnounced_) {
        passedAnnounced_ = true;
        QTimer::singleShot(0, this, Guarded(this, &EditorWindow::RemovePassedAppointments));
    }
}

// Escape does not close the window: only "&Schließen" and the close box discard the changes.
void EditorWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TrimCells(ListGrid* grid) {
    for (int row = grid->RowCount() - 1; row >= 1; --row)
        if (isBlank(grid->Cells(0, row)) && isBlank(grid->Cells(1, row)))
            grid->DeleteRow(row);
}

void RunEditorWindow(AppWindows& windows) {
    EditorWindow form(windows);
    form.exec();
}
