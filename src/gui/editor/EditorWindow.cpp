#include "gui/editor/EditorWindow.h"

#include "core/editor/DateChecking.h"
#include "core/errors/ExceptionHandlers.h"
#include "core/errors/Exceptions.h"
#include "core/platform/AutoStart.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/platform/UserFolders.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"
#include "core/store/DateText.h"
#include "core/text/Words.h"
#include "gui/editor/DatePicker.h"
#include "gui/errors/GuardedCall.h"
#include "gui/grid/InplaceEdit.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/MessageDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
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

const char* const SectionInformation = "Information";
constexpr int MaxSaveAttempts = 10;
const QString SectionRegular = QStringLiteral("Regular");
const QString SectionOnce = QStringLiteral("Once");

EditorWindow::HelpOpener& helpOpener() {
    static EditorWindow::HelpOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

// The data file object lives only for one load or one save, also when an error passes.
class DataFileScope {
public:
    explicit DataFileScope(std::unique_ptr<DataFile>& file)
        : file_(file) {
        file_ = std::make_unique<DataFile>(DataFileName);
    }
    ~DataFileScope() { file_.reset(); }
    DataFileScope(const DataFileScope&) = delete;
    DataFileScope& operator=(const DataFileScope&) = delete;

private:
    std::unique_ptr<DataFile>& file_;
};

bool isBlank(const QString& text) {
    std::string s = text.toStdString();
    StrKuerzenBlanks(s);
    return s.empty();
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

// The warning days: any number of up to two characters may be typed; it is brought into the
// range when the field is left (20 becomes 14, -3 becomes 0), not refused key by key.
class WarningDaysEdit final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int&) const override {
        static const QRegularExpression typed(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{0,2}")));
        if (input.size() > 2 || !typed.match(input).hasMatch())
            return QValidator::Invalid;
        bool isNumber = false;
        const int value = input.toInt(&isNumber);
        return isNumber && value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
    }
    void fixup(QString& input) const override {
        bool isNumber = false;
        const int value = input.toInt(&isNumber);
        input = QString::number(isNumber ? std::clamp(value, minimum(), maximum()) : minimum());
    }
};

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
    qApp->installEventFilter(this);
    RunFormCreate();
}

EditorWindow::~EditorWindow() = default;

// As a form's OnCreate: an error is reported by the application's exception dialog and the
// window still opens with what was loaded.
void EditorWindow::RunFormCreate() {
    RunGuarded(this, [this] { FormCreate(); });
}

void EditorWindow::CreateComponents() {
    setObjectName(QStringLiteral("DiziraDditForm"));
    setWindowTitle(ProductName);
    setFixedSize(390, 366);
    QFont formFont = font();
    formFont.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                          QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                          QStringLiteral("DejaVu Sans")});
    formFont.setStyleHint(QFont::SansSerif);
    formFont.setPixelSize(11);
    setFont(formFont);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 0, 281, 305);
    RegTerm = new QWidget;
    RegTerm->setObjectName(QStringLiteral("RegTerm"));
    TermOnce = new QWidget;
    TermOnce->setObjectName(QStringLiteral("TermOnce"));
    PageControl1->addTab(RegTerm, QStringLiteral("Regelmäßige Ruduroz"));
    PageControl1->addTab(TermOnce, QStringLiteral("Einmalige Ruduroz"));

    Grid1 = new ListGrid(RegTerm);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    SetupGrid(Grid1, 175);
    Grid2 = new ListGrid(TermOnce);
    Grid2->setObjectName(QStringLiteral("Grid2"));
    SetupGrid(Grid2, 172);
    Grid2->GetInplaceStyle = [this](ListGrid* s, int c, int r, InplaceStyle& st) { GridGetInplaceStyle(s, c, r, st); };
    Grid2->OnEditButtonClick = [this](ListGrid* s, int c, int r) { GridEditButtonClick(s, c, r); };
    Grid2->SetEditButtonName(QStringLiteral("Datum auswählen"));
    Grid1->setAccessibleName(QStringLiteral("Regelmäßige Ruduroz"));
    Grid2->setAccessibleName(QStringLiteral("Einmalige Ruduroz"));

    AddBtn = makeButton(this, "AddBtn", QStringLiteral("&Hinzufügen"), QStringLiteral("Neuen Termin hinzufügen."),
                        {296, 8, 81, 25});
    DeleteBtn = makeButton(this, "DeleteBtn", QStringLiteral("&Löschen"), QStringLiteral("Markierten Termin löschen."),
                           {296, 62, 81, 25});

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setGeometry(0, 347, 390, 19);
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(150);
    StatusPanel1 = new QLabel(StatusBar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(100);
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1);

    NewBtn =
        makeButton(this, "NewBtn", QStringLiteral("&Neu"), QStringLiteral("Alle Ruduroz löschen."), {296, 117, 81, 25});

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(0, 312, 390, 35);
    const QString warningDaysHint = QStringLiteral("Vorwarntage bestimmen.");
    Label1 = new QLabel(QStringLiteral("T&ermine "), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setToolTip(warningDaysHint);
    Label1->move(17, 11);
    Label1->adjustSize();
    SpinEdit1 = new WarningDaysEdit(Panel1);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(0, MaxWarningDays);
    SpinEdit1->setValue(4);
    SpinEdit1->setToolTip(warningDaysHint);
    SpinEdit1->setGeometry(65, 7, 49, 22);
    Label1->setBuddy(SpinEdit1);
    Label2 = new QLabel(QStringLiteral("Tage vorher anzeigen."), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setToolTip(warningDaysHint);
    Label2->move(121, 11);
    Label2->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, Guarded(this, &EditorWindow::Timer1Timer));
    Timer1->start();

    CancelBtn = makeButton(this, "CancelBtn", QStringLiteral("&Schließen"),
                           QStringLiteral("ZAV Ruduroz beenden und Änderungen nicht speichern."), {296, 171, 81, 25});
    CloseBtn = makeButton(this, "CloseBtn", QStringLiteral("&Beenden"),
                          QStringLiteral("ZAV Ruduroz beenden und Änderungen speichern."), {296, 226, 81, 25});
    CloseBtn->setDefault(true);

    CBAutostart = new QCheckBox(QStringLiteral("Bei jedem &Start prüfen"), Panel1);
    CBAutostart->setObjectName(QStringLiteral("CBAutostart"));
    CBAutostart->setToolTip(QStringLiteral("Auswählen, ob die Ruduroz bei jeder Anmeldung überprüft\nwerden soll."));
    CBAutostart->setGeometry(248, 8, 130, 17);

    FitPanelTexts();

    InfoBtn = makeButton(this, "InfoBtn", QStringLiteral("&Info"),
                         QStringLiteral("Info über ZAV Ruduroz 1.1 anzeigen."), {296, 280, 81, 25});

    connect(CancelBtn, &QPushButton::clicked, this, Guarded(this, &EditorWindow::CancelBtnClick));
    connect(CloseBtn, &QPushButton::clicked, this, Guarded(this, &EditorWindow::CloseBtnClick));
    connect(AddBtn, &QPushButton::clicked, this, Guarded(this, &EditorWindow::AddBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this, Guarded(this, &EditorWindow::DeleteBtnClick));
    connect(NewBtn, &QPushButton::clicked, this, Guarded(this, &EditorWindow::NewBtnClick));
    connect(InfoBtn, &QPushButton::clicked, this, Guarded(this, &EditorWindow::InfoBtnClick));

    QWidget::setTabOrder(PageControl1, Grid1);
    QWidget::setTabOrder(Grid1, Grid2);
    QWidget::setTabOrder(Grid2, AddBtn);
    QWidget::setTabOrder(AddBtn, DeleteBtn);
    QWidget::setTabOrder(DeleteBtn, NewBtn);
    QWidget::setTabOrder(NewBtn, CancelBtn);
    QWidget::setTabOrder(CancelBtn, CloseBtn);
    QWidget::setTabOrder(CloseBtn, InfoBtn);
    QWidget::setTabOrder(InfoBtn, SpinEdit1);
    QWidget::setTabOrder(SpinEdit1, CBAutostart);

    PageControl1->setCurrentIndex(0);
}

// The check box as wide as its text needs in the fonts at hand. Where the panel's right edge
// would cut it, it moves left into the gap after "Tage vorher anzeigen.", and only where that
// is not enough does the window grow.
void EditorWindow::FitPanelTexts() {
    const QSize hint = CBAutostart->sizeHint();
    const int boxWidth = std::max(130, hint.width());
    const int right = Panel1->width() - 4;
    const int x = std::max(std::min(248, right - boxWidth), Label2->geometry().right() + 6);
    CBAutostart->setGeometry(x, 8, boxWidth, std::max(17, hint.height()));
    const int overflow = CBAutostart->geometry().right() + 1 - right;
    if (overflow > 0) {
        setFixedSize(width() + overflow, height());
        Panel1->resize(Panel1->width() + overflow, Panel1->height());
        StatusBar->resize(StatusBar->width() + overflow, StatusBar->height());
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

void EditorWindow::Timer1Timer() {
    LocalDateTime now = LocalNow();
    QLocale locale;
    StatusPanel0->setText(locale.toString(toQDate(now.date), QLocale::ShortFormat));
    QTime time(int(now.time.hours().count()), int(now.time.minutes().count()), int(now.time.seconds().count()));
    StatusPanel1->setText(locale.toString(time, longTimeFormat()));
}

void EditorWindow::FormCreate() {
    Timer1Timer();
    FCurrentYear = QString::number(int(Today().year()));
    {
        DataFileScope scope(FDataFile);
        int days = FDataFile->ReadInteger(SectionInformation, "BeforeDate", 4);
        SpinEdit1->setValue(std::clamp(days, 0, MaxWarningDays));
        FAutoStartOn = FDataFile->ReadBool(SectionInformation, "AutoCheck", false);
        FListLoaded = {LoadList(Grid1, SectionRegular), LoadList(Grid2, SectionOnce)};
        FLoaded = ReadStoredState(*FDataFile);

        const std::chrono::year_month_day today = Today();
        for (int row = Grid2->RowCount() - 1; row >= 1; --row) {
            const QString date = Grid2->Cells(0, row);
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
                                 Grid2->Cells(1, row),
                             QMessageBox::Ok);
            Grid2->DeleteRow(row);
        }
    }
    if (FAutoStartOn)
        FAutoStartOn = QFileInfo::exists(QString::fromStdString(MakePath(GetAutoStartFolder()) + AutoStartEntryName));
    CBAutostart->setChecked(FAutoStartOn);
    setWindowTitle(ProductName + QLatin1Char(' ') + ProductVersion);
}

// A list that does not load whole is shown empty and never saved, so that its lines in the
// file stay as they are.
bool EditorWindow::LoadList(ListGrid* grid, const QString& section) {
    try {
        grid->LoadFromIni(FDataFile.get(), section, false);
        return true;
    } catch (const std::exception& e) {
        grid->SetRowCount(2);
        grid->ClearRow(1);
        ShowMessageDialog(QStringLiteral("Die Liste „%1“ konnte nicht geladen werden und wird beim Beenden nicht "
                                         "gespeichert.\n\n%2")
                              .arg(ListName(grid), QString::fromUtf8(e.what())),
                          mkWarning, mbOK, true);
        return false;
    }
}

QString EditorWindow::ListName(const ListGrid* grid) const {
    return PageControl1->tabText(grid == Grid1 ? 0 : 1);
}

bool EditorWindow::ListLoaded(const ListGrid* grid) const {
    return FListLoaded[grid == Grid1 ? 0 : 1];
}

int EditorWindow::GetActivePage() const {
    return PageControl1->currentIndex() == 0 ? 0 : 1;
}

ListGrid* EditorWindow::ActiveGrid() const {
    return GetActivePage() == 0 ? Grid1 : Grid2;
}

void EditorWindow::AddBtnClick() {
    ListGrid* grid = ActiveGrid();
    grid->SetRowCount(grid->RowCount() + 1);
    grid->ClearRow(grid->RowCount() - 1);
}

void EditorWindow::DeleteBtnClick() {
    ListGrid* grid = ActiveGrid();
    grid->DeleteRow(grid->Row());
}

void EditorWindow::NewBtnClick() {
    auto answer = MessageBox::show(this, QMessageBox::Question, QStringLiteral("Confirm"),
                                   QStringLiteral("Sollen alle Ruduroz auf dieser Seite wirklich gelöscht werden?"),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer != QMessageBox::Yes)
        return;
    ListGrid* grid = ActiveGrid();
    grid->Clear();
    grid->SetRowCount(2);
    while (grid->HeaderRow().size() < 2)
        grid->HeaderRow().append(QString());
    grid->HeaderRow()[0] = QStringLiteral("Datum");
    grid->HeaderRow()[1] = QStringLiteral("Termin");
    grid->CopyHeadersToCells();
}

void EditorWindow::CancelBtnClick() {
    reject();
}

void EditorWindow::CloseBtnClick() {
    // What is typed in a cell counts, whether or not the cell was left.
    Grid1->CommitEditor();
    Grid2->CommitEditor();

    if (GetActivePage() == 1)
        PageControl1->setCurrentIndex(0);
    if (ListLoaded(Grid1) && Grid1->RowCount() > 1 && DatenChecking(Grid1))
        return;
    PageControl1->setCurrentIndex(1);
    if (ListLoaded(Grid2) && Grid2->RowCount() > 1 && DatenChecking(Grid2))
        return;
    for (ListGrid* grid : {Grid1, Grid2})
        if (!ListLoaded(grid))
            ShowMessageDialog(
                QStringLiteral("Die Liste „%1“ wird nicht gespeichert, weil sie nicht vollständig geladen "
                               "werden konnte.")
                    .arg(ListName(grid)),
                mkWarning, mbOK, true);

    // Each attempt looks at the file through one object, which also writes: another copy that
    // saved in between makes the commit refuse, and the next attempt looks again. A file that
    // changes at every look is reported instead of tried for ever.
    for (int attempt = 1;; ++attempt) {
        DataFileScope scope(FDataFile);
        if (!ConfirmReplacingChanges())
            return;
        if (attempt == 1)
            CheckAutoStart(CBAutostart->isChecked());
        if (SaveData())
            break;
        if (attempt == MaxSaveAttempts)
            throw EIniFileException("Unable to write to " + FDataFile->FileName());
    }
    RunDueCheck(windows_, CheckCaller::AfterSave);
    accept();
}

// Every line of the lists, comments and blank lines included: a line added by hand while the
// window was open is a change that the save asks about.
EditorWindow::StoredState EditorWindow::ReadStoredState(const DataFile& file) const {
    StoredState state;
    for (ListGrid* grid : {Grid1, Grid2}) {
        if (!ListLoaded(grid))
            continue;
        const std::string section = (grid == Grid1 ? SectionRegular : SectionOnce).toStdString();
        for (std::string& line : file.ReadSectionText(section))
            state.push_back(section + '\n' + std::move(line));
    }
    for (const char* key : {"BeforeDate", "AutoCheck"})
        state.push_back(file.ReadString(SectionInformation, key, "\n")); // no value holds a line break
    return state;
}

// True when the data file, as FDataFile reads it, still holds what this window loaded, or when
// the user agrees to replace what another copy of the program saved since.
bool EditorWindow::ConfirmReplacingChanges() {
    StoredState now = ReadStoredState(*FDataFile);
    if (now == FLoaded)
        return true;
    auto answer = MessageBox::show(
        this, QMessageBox::Question, QStringLiteral("Confirm"),
        QStringLiteral("Die Termine wurden geändert, seit dieses Fenster sie geladen hat, zum Beispiel in einem "
                       "zweiten Fenster von ZAV Ruduroz.\n\nSollen sie durch die Termine dieses Fensters ersetzt "
                       "werden?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    FLoaded = std::move(now);
    return true;
}

// Both lists and the settings in one commit through FDataFile, made only while the file holds
// what that object read: false, with nothing written, when another copy of the program saved
// since.
bool EditorWindow::SaveData() {
    for (ListGrid* grid : {Grid1, Grid2}) {
        if (!ListLoaded(grid))
            continue;
        TrimCells(grid);
        grid->SaveToIni(FDataFile.get(), grid == Grid1 ? SectionRegular : SectionOnce, false, true);
    }
    SpinEdit1->interpretText(); // a value still being typed is brought into range, as on leaving the field
    FDataFile->WriteInteger(SectionInformation, "BeforeDate", SpinEdit1->value());
    FDataFile->WriteBool(SectionInformation, "AutoCheck", CBAutostart->isChecked());
    if (!FDataFile->UpdateFileIfUnchanged())
        return false;
    FLoaded = ReadStoredState(*FDataFile);
    return true;
}

void EditorWindow::InfoBtnClick() {
    const QString text = ProductName + QLatin1Char(' ') + ProductVersion + QStringLiteral("\n\n") + LegalCopyright +
                         QStringLiteral(" \n") + QStringLiteral("E-Mail: ") + SupportEmail;
    ShowMessageDialog(text, mkInformation, mbOK, true);
}

void EditorWindow::GridGetInplaceStyle(ListGrid*, int col, int, InplaceStyle& style) {
    if (col == 0)
        style = isButton;
}

void EditorWindow::GridEditButtonClick(ListGrid*, int col, int row) {
    Grid2->CommitEditor();
    // The picker opens at the date the save would store, so a date without a year starts at its
    // next occurrence rather than in the current year.
    QDate start = toQDate(Today());
    try {
        if (auto stored = NormalizeDateCell(Grid2->Cells(col, row).toStdString(), DateList::OneTime, Today()))
            start = toQDate(StrToDate(*stored));
    } catch (const std::exception&) {
    }
    std::optional<QDate> chosen = DatePicker::SelectDate(this, start, QStringLiteral("Bitte Datum auswählen:"));
    if (chosen)
        Grid2->SetCells(col, row, chosen->toString(QStringLiteral("dd.MM.yyyy")));
}

void EditorWindow::FormKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_F1)
        return;
    const QString help = QString::fromStdString(GetApplicationPath()) + QStringLiteral("hilfe.html");
    if (QFileInfo::exists(help))
        helpOpener()(QUrl::fromLocalFile(help));
    else
        ShowMessageDialog(QStringLiteral("Die Hilfe-Datei hilfe.html konnte nicht gefunden werden!"), mkWarning, mbOK,
                          true);
}

void EditorWindow::SetHelpOpenerForTesting(HelpOpener opener) {
    helpOpener() = opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void EditorWindow::CheckAutoStart(bool value) {
    if (!value && !FAutoStartOn)
        return;
    const std::string folder = GetAutoStartFolder();
    if (folder.empty())
        return;
    // Kept on, what no longer starts this program is written anew: an entry that names a program
    // since moved or removed, or one deleted by hand, would leave the box ticked and the login
    // check dead.
    const bool keptOn = value && FAutoStartOn;
    const std::string program = GetApplicationFileName();
    try {
        if (!value)
            DeleteAutoStartEntry(folder);
        else if (!keptOn || !AutoStartEntryIsCurrent(folder, program))
            CreateAutoStartEntry(folder, program);
    } catch (const Exception& e) {
        // The save goes on; the user must know that the login check will not follow the box.
        ShowMessageDialog(QString::fromStdString(e.what()), mkWarning, mbOK, true);
        return;
    }
    // The daily check follows the login entry: created when it is, removed when it is.
    try {
        if (!value)
            DeleteDailyCheck(GetUserUnitFolder());
        else if (!keptOn || !DailyCheckIsCurrent(GetUserUnitFolder(), program))
            CreateDailyCheck(GetUserUnitFolder(), program);
    } catch (const Exception& e) {
        const QString what = value ? QStringLiteral("angelegt") : QStringLiteral("gelöscht");
        ShowMessageDialog(QStringLiteral("Die tägliche Prüfung konnte nicht %1 werden.\n\n%2")
                              .arg(what, QString::fromStdString(e.what())),
                          mkWarning, mbOK, true);
    }
}

bool EditorWindow::DatenChecking(ListGrid* grid) {
    std::vector<std::string> cells, texts;
    for (int row = 1; row < grid->RowCount(); ++row) {
        cells.push_back(grid->Cells(0, row).toStdString());
        texts.push_back(grid->Cells(1, row).toStdString());
    }
    const std::vector<std::string> typed = cells;
    const DateList list = grid == Grid2 ? DateList::OneTime : DateList::Recurring;
    std::optional<std::size_t> bad = NormalizeDateColumn(cells, texts, list, Today());
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] != typed[i])
            grid->SetCells(0, int(i) + 1, QString::fromStdString(cells[i]));
    if (bad) {
        const std::string message = isBlank(QString::fromStdString(typed[*bad])) ? MissingDateMessage(texts[*bad])
                                                                                 : InvalidDateMessage(typed[*bad]);
        MessageBox::show(this, QMessageBox::Warning, QStringLiteral("Warning"), QString::fromStdString(message),
                         QMessageBox::Ok);
        grid->FocusCell(0, int(*bad) + 1);
    }
    grid->setFocus();
    // Selected, so that the correction replaces the bad date instead of being appended to it.
    if (bad && grid->InplaceEditor())
        grid->InplaceEditor()->selectAll();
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
            int key = keyEvent->key();
            FormKeyDown(key, keyEvent->modifiers());
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ctrl+Page Down and Ctrl+Page Up turn the pages from anywhere in the window, as in other
// desktop programs; the grids keep Ctrl+Tab.
bool EditorWindow::SwitchPageKey(const QKeyEvent* event) {
    if (event->modifiers() != Qt::ControlModifier ||
        (event->key() != Qt::Key_PageDown && event->key() != Qt::Key_PageUp))
        return false;
    const int count = PageControl1->count();
    const int step = event->key() == Qt::Key_PageDown ? 1 : count - 1;
    QWidget* focus = focusWidget();
    const bool focusOnPage = focus && PageControl1->currentWidget()->isAncestorOf(focus);
    PageControl1->setCurrentIndex((PageControl1->currentIndex() + step) % count);
    if (focusOnPage)
        ActiveGrid()->setFocus(Qt::TabFocusReason);
    return true;
}

void EditorWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window opens with the focus on the tab bar: mark it, as after a Tab key.
    setAttribute(Qt::WA_KeyboardFocusChange);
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
