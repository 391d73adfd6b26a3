#include "gui/errors/ExceptionDialog.h"

#include "core/errors/SystemInfo.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/platform/SystemBeep.h"
#include "gui/platform/WindowSystem.h"
#include "gui/widgets/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSysInfo>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {
// Posted to the dialog so that the report is built once the dialog is on the screen.
const QEvent::Type UMCreateDetails = QEvent::Type(QEvent::User + 0x100);

const QString CrLf = QStringLiteral("\r\n");

bool handlerBusy = false;
ExceptionDialog* activeDialog = nullptr;
int queuedAnswers = 0;
QList<ExceptionDialog::Shown> shownDialogList;

// A sunken line along the top edge of its area.
class Bevel final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, 0, width() - 1, 0);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, 1, width() - 1, 1);
    }
};

// Every break (CR LF, lone CR, lone LF) as CR LF.
QString AdjustLineBreaks(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            result += CrLf;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            result += c;
        }
    }
    return result;
}

QString WithFinalPeriod(const std::string& message) {
    QString text = QString::fromStdString(message);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QFont PixelFont(const QStringList& families, QFont::StyleHint hint) {
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPixelSize(11);
    return font;
}

void ShowPlainBox(const CaughtException& e) {
    MessageBox::show(nullptr, QMessageBox::Critical, QString::fromStdString(ApplicationTitle()),
                     AdjustLineBreaks(WithFinalPeriod(e.message)), QMessageBox::Ok);
}
} // namespace

void ExceptionDialog::ExceptionHandler(QObject* sender, const CaughtException& e) {
    (void)sender;
    if (handlerBusy) {
        ShowPlainBox(e);
        return;
    }
    handlerBusy = true;
    try {
        ShowException(e);
    } catch (...) {
        handlerBusy = false;
        throw;
    }
    handlerBusy = false;
}

void ExceptionDialog::ShowException(const CaughtException& e) {
    auto dialog = std::make_unique<ExceptionDialog>();
    activeDialog = dialog.get();
    struct Clear {
        ~Clear() { activeDialog = nullptr; }
    } clearActive;

    dialog->ShownFromMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    dialog->FocusedControl = QApplication::focusWidget();
    dialog->SetMessage(e.message);
    dialog->UpdateTextLabelScrollbars();
    dialog->AddDetail(QStringLiteral("Exception class: %1").arg(QString::fromStdString(e.className)));
    // The module and offset beside the address: they stay the same from run to run, and
    // addr2line resolves them.
    QString address = QString::fromStdString(FormatCodeAddress(e.address));
    if (const std::string location = FormatCodeLocation(e.address); !location.empty())
        address += QStringLiteral(" (%1)").arg(QString::fromStdString(location));
    dialog->AddDetail(QStringLiteral("Exception address: %1").arg(address));
    dialog->NextDetailBlock();
    dialog->stack_ = e.record;

    if (queuedAnswers > 0) {
        --queuedAnswers;
        dialog->CreateDetails();
        shownDialogList.append({dialog->messageText_, dialog->GetReportAsText()});
        return;
    }
    // Compositors that place windows themselves put it over the window the error came from.
    SetTransientParentToActiveWindow(dialog.get());
    dialog->exec();
}

bool ExceptionDialog::HandlerBusy() {
    return handlerBusy;
}
ExceptionDialog* ExceptionDialog::ActiveDialog() {
    return activeDialog;
}
void ExceptionDialog::setNextAnswer() {
    ++queuedAnswers;
}
const QList<ExceptionDialog::Shown>& ExceptionDialog::shownDialogs() {
    return shownDialogList;
}

void ExceptionDialog::reset() {
    queuedAnswers = 0;
    shownDialogList.clear();
}

ExceptionDialog::ExceptionDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , TextLabel(new QPlainTextEdit(this))
    , OkBtn(new QPushButton(QStringLiteral("&OK"), this))
    , DetailsBtn(new QPushButton(QStringLiteral("&Details"), this))
    , Bevel1(new Bevel(this))
    , DetailsMemo(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("ExceptionDialog"));
    setFont(PixelFont({QStringLiteral("MS Sans Serif"), QStringLiteral("Sans Serif")}, QFont::SansSerif));
    setMinimumWidth(200);
    resize(432, 255);

    QPalette flat = palette();
    flat.setColor(QPalette::Base, flat.color(QPalette::Window));

    TextLabel->setObjectName(QStringLiteral("TextLabel"));
    TextLabel->setAccessibleName(QStringLiteral("Meldung"));
    TextLabel->setFrameShape(QFrame::NoFrame);
    TextLabel->setPalette(flat);
    TextLabel->setReadOnly(true);
    TextLabel->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TextLabel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextLabel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    TextLabel->setToolTip(QStringLiteral("Use Ctrl+C to copy the report to the clipboard"));
    TextLabel->setPlainText(QStringLiteral("TextLabel"));

    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);

    DetailsBtn->setObjectName(QStringLiteral("DetailsBtn"));
    DetailsBtn->setEnabled(false);
    DetailsBtn->setToolTip(QStringLiteral("Show or hide additional information"));
    connect(DetailsBtn, &QPushButton::clicked, this, [this] { DetailsBtnClick(); });

    Bevel1->setObjectName(QStringLiteral("Bevel1"));

    DetailsMemo->setObjectName(QStringLiteral("DetailsMemo"));
    DetailsMemo->setAccessibleName(QStringLiteral("Details"));
    DetailsMemo->setFont(PixelFont({QStringLiteral("Courier New"), QStringLiteral("Monospace")}, QFont::TypeWriter));
    DetailsMemo->setPalette(flat);
    DetailsMemo->setReadOnly(true);
    DetailsMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DetailsMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DetailsMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    setTabOrder(TextLabel, OkBtn);
    setTabOrder(OkBtn, DetailsBtn);
    setTabOrder(DetailsBtn, DetailsMemo);
    OkBtn->setFocus();
    // Key preview: the dialog sees every key before the control that has the focus.
    for (QWidget* control : {static_cast<QWidget*>(TextLabel), static_cast<QWidget*>(OkBtn),
                             static_cast<QWidget*>(DetailsBtn), static_cast<QWidget*>(DetailsMemo)})
        control->installEventFilter(this);
    PlaceControls();

    // FormCreate
    errorLog_ = std::make_unique<ErrorLog>(ErrorFileName);
    ExpandedClientHeight = height();
    SetDetailsVisible(false);
    setWindowTitle(QStringLiteral("%1 - Anwendungsfehler").arg(QString::fromStdString(ApplicationTitle())));
    if (LoggingOn)
        Tag = 1;
}

ExceptionDialog::~ExceptionDialog() = default;

void ExceptionDialog::SetMessage(const std::string& message) {
    messageText_ = AdjustLineBreaks(WithFinalPeriod(message));
    TextLabel->setPlainText(messageText_);
}

void ExceptionDialog::AddDetail(const QString& line) {
    DetailsMemo->appendPlainText(line);
}

void ExceptionDialog::NextDetailBlock() {
    AddDetail(QString(ReportMaxColumns(), ReportNewBlockDelimiterChar()));
}

void ExceptionDialog::CreateDetailInfo() {
    CreateReport(int(ReportSection::rsStack) | int(ReportSection::rsSystem) | int(ReportSection::rsActiveControls));
}

void ExceptionDialog::CreateReport(int sections) {
    if ((sections & int(ReportSection::rsStack)) && stack_) {
        AddDetail(QStringLiteral("Stack list, generated %1").arg(QString::fromStdString(DateTimeText(stack_->stamp))));
        for (const std::string& line : stack_->FrameLines())
            AddDetail(QString::fromStdString(line));
        NextDetailBlock();
    }
    if (sections & int(ReportSection::rsSystem)) {
        AddDetail(QStringLiteral("Program  : %1 %2")
                      .arg(QStringLiteral(ZAV_PRODUCT_NAME), QStringLiteral(ZAV_PRODUCT_VERSION)));
        AddDetail(QString::fromStdString(SystemLine(QSysInfo::prettyProductName().toStdString())));
        AddDetail(QString::fromStdString(ProcessorLine()));
        QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
        QSize size = display ? display->geometry().size() : QSize();
        AddDetail(QString::fromStdString(DisplayLine(size.width(), size.height(), display ? display->depth() : 0)));
        NextDetailBlock();
    }
    if ((sections & int(ReportSection::rsActiveControls)) && FocusedControl) {
        AddDetail(QStringLiteral("Active Controls hiearchy:"));
        for (QWidget* control = FocusedControl; control; control = control->parentWidget())
            AddDetail(QStringLiteral("%1 \"%2\"")
                          .arg(QString::fromStdString(ExceptionClassName(typeid(*control))), control->objectName()));
        NextDetailBlock();
    }
}

void ExceptionDialog::CreateDetails() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DetailsMemo->setUpdatesEnabled(false);
    struct Restore {
        ExceptionDialog* d;
        ~Restore() {
            d->DetailsMemo->setUpdatesEnabled(true);
            d->OkBtn->setEnabled(true);
            d->DetailsBtn->setEnabled(true);
            d->OkBtn->setFocus();
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    CreateDetailInfo();
    ReportToLog();
    DetailsMemo->moveCursor(QTextCursor::Start);
    DetailsMemo->ensureCursorVisible();
    AfterCreateDetails();
}

void ExceptionDialog::ReportToLog() {
    struct Close {
        ErrorLog& log;
        ~Close() { log.CloseLog(); }
    } close{*errorLog_};
    if (Tag & 1) {
        errorLog_->WriteStamp(ReportMaxColumns());
        errorLog_->Write(GetReportAsText().toStdString(), 0);
    }
}

QString ExceptionDialog::GetReportAsText() const {
    QString report = messageText_;
    if (!report.endsWith(CrLf))
        report += CrLf;
    report += CrLf;
    QStringList lines;
    for (QTextBlock block = DetailsMemo->document()->begin(); block.isValid(); block = block.next())
        lines.append(block.text());
    return report + lines.join(CrLf);
}

void ExceptionDialog::CopyReportToClipboard() const {
    QGuiApplication::clipboard()->setText(GetReportAsText());
}

void ExceptionDialog::SetDetailsVisible(bool v) {
    DetailsShown = v;
    QString caption = DetailsBtn->text();
    caption.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    caption = caption.trimmed();
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (v) {
        QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
        caption = QStringLiteral("<< ") + caption;
        resize(width(), ExpandedClientHeight);
        setMinimumHeight(CollapsedHeight + 100);
        setMaximumHeight(std::max(display ? display->geometry().height() : QWIDGETSIZE_MAX, CollapsedHeight + 100));
    } else {
        ExpandedClientHeight = height();
        caption += QStringLiteral(" >>");
        if (CollapsedHeight == 0) {
            resize(width(), Bevel1->y());
            CollapsedHeight = height();
        } else {
            resize(width(), CollapsedHeight);
        }
        setMinimumHeight(CollapsedHeight);
        setMaximumHeight(CollapsedHeight);
    }
    PlaceControls();
    DetailsBtn->setText(caption);
    DetailsMemo->setEnabled(v);
}

void ExceptionDialog::UpdateTextLabelScrollbars() {
    if (Tag & 2)
        return;
    // Lines as the label lays them out at its width, wrapped lines included.
    QTextDocument measure;
    measure.setDefaultFont(TextLabel->font());
    measure.setDocumentMargin(TextLabel->document()->documentMargin());
    measure.setPlainText(TextLabel->toPlainText());
    measure.setTextWidth(TextLabel->contentsRect().width());
    measure.size();
    int lines = 0;
    for (QTextBlock block = measure.begin(); block.isValid(); block = block.next())
        lines += block.layout() ? std::max(block.layout()->lineCount(), 1) : 1;
    int lineHeight = QFontMetrics(TextLabel->font()).height();
    TextLabel->setVerticalScrollBarPolicy(
        lines * lineHeight > TextLabel->contentsRect().height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ExceptionDialog::PlaceControls() {
    const int w = width();
    const int h = height();
    // Anchors of the 432 x 255 layout: the label and the line grow with the width, the buttons
    // keep their distance to the right edge, the details area grows both ways.
    TextLabel->setGeometry(56, 8, w - 432 + 281, 75);
    OkBtn->setGeometry(w - 432 + 352, 4, 75, 25);
    DetailsBtn->setGeometry(w - 432 + 352, 60, 75, 25);
    Bevel1->setGeometry(3, 91, w - 432 + 428, 9);
    DetailsMemo->setGeometry(4, 101, w - 432 + 424, std::max(h - 255 + 150, 0));
}

void ExceptionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (detailsRequested_)
        return;
    detailsRequested_ = true;
    BeforeCreateDetails();
    SystemBeep::Play(SystemBeep::Sound::Error);
    // Building the report can take a while (the first one loads the debug information): the
    // user must see the dialog first. A window is painted only once the display server has
    // exposed it, which comes after the show, so the report waits for the first paint.
    if (ShownFromMainThread && thread() == QCoreApplication::instance()->thread()) {
        awaitingFirstPaint_ = true;
        // A window that is never painted (minimised at once, say) still gets its report.
        QTimer::singleShot(2000, this, [this] { RequestDetails(); });
    } else {
        CreateDetails();
    }
}

void ExceptionDialog::RequestDetails() {
    if (!awaitingFirstPaint_)
        return;
    awaitingFirstPaint_ = false;
    // Posted: a paint reaches the screen when the painting ends, before the report is built.
    QCoreApplication::postEvent(this, new QEvent(UMCreateDetails));
}

void ExceptionDialog::customEvent(QEvent* event) {
    if (event->type() != UMCreateDetails)
        return QDialog::customEvent(event);
    CreateDetails();
}

void ExceptionDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
    // Placed by the size the pixmap really has (a style may give a smaller one than its metric),
    // and never beyond the window's left edge.
    const QPixmap pixmap = icon.pixmap(size, size);
    const int x = std::max(TextLabel->x() - int(pixmap.deviceIndependentSize().width()) - 15, 0);
    QPainter painter(this);
    painter.drawPixmap(x, TextLabel->y(), pixmap);
    RequestDetails();
}

void ExceptionDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlaceControls();
    UpdateTextLabelScrollbars();
}

bool ExceptionDialog::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        CopyReportToClipboard();
        SystemBeep::Play(SystemBeep::Sound::Message);
        return true;
    }
    return false;
}

void ExceptionDialog::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event))
        return;
    // No button cancels this dialog: Esc leaves it open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ExceptionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
