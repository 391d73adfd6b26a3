/*
 * Reports an exception in a dialog with a short message and a fold-out report, which also goes to
 * the error log when logging is on. HandleException lets one error through at a time and hands it
 * to ShowException, which owns the dialog while it runs. The first paint, or a timer if none
 * comes, posts an event that makes CompleteReport add the stack, the system and the focused
 * controls. The variables at the top are shared by the static methods; a queued answer makes the
 * report complete and recorded without opening a window.
 */
#include "gui/errors/ExceptionDialog.h"

#include "core/errors/SystemInfo.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/errors/GuardedCall.h"
#include "gui/platform/SystemBeep.h"
#include "gui/platform/WindowSystem.h"
#include "gui/widgets/DesignFont.h"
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
const QEvent::Type CompleteReportEvent = QEvent::Type(QEvent::User + 0x100);

// True while HandleException is at work, so that an error raised in the meantime does not open a
// second dialog.
bool handlerBusy = false;
// Does not own the dialog: the unique_ptr in ShowException does, and this is null again before the
// dialog is freed.
ExceptionDialog* activeDialog = nullptr;
// How many coming dialogs are answered without being shown; ShowException uses up one per error.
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

// The bytes read as Qt reads them, so that the report names a file whose name is not valid
// UTF-8 exactly as the message label shows it.
std::string AsQtReadsIt(const std::string& text) {
    // Bytes that are not UTF-8 come back as the replacement character: a lone 0xE4 turns into
    // U+FFFD.
    return QString::fromStdString(text).toStdString();
}

// Works on its own copy, so the caller's exception keeps its bytes; the stack record is left as it
// is.
CaughtException AsQtReadsIt(CaughtException e) {
    e.message = AsQtReadsIt(e.message);
    e.className = AsQtReadsIt(e.className);
    return e;
}

const DesignFonts& dialogFonts() {
    static const DesignFonts fonts({QStringLiteral("MS Sans Serif")});
    return fonts;
}

// The fallback for an error during error handling: it needs neither the dialog nor a report, and
// nothing is logged.
void ShowPlainBox(const CaughtException& e) {
    MessageBox::show(nullptr, QMessageBox::Critical, QString::fromStdString(ApplicationTitle()),
                     QString::fromStdString(ExceptionReport::ShownMessage(AsQtReadsIt(e.message))), QMessageBox::Ok);
}
} // namespace

void ExceptionDialog::HandleException(QObject* sender, const CaughtException& e) {
    (void)sender;
    if (handlerBusy) {
        ShowPlainBox(e);
        return;
    }
    handlerBusy = true;
    try {
        ShowException(e);
    } catch (...) {
        // The flag must fall on this path too, or every later error would get only the plain box.
        handlerBusy = false;
        throw;
    }
    handlerBusy = false;
}

void ExceptionDialog::ShowException(const CaughtException& e) {
    auto dialog = std::make_unique<ExceptionDialog>(e);
    activeDialog = dialog.get();
    // Declared after the dialog and therefore destroyed before it, so ActiveDialog() never hands
    // out a dialog that is already being freed, even when exec() throws.
    struct Clear {
        ~Clear() { activeDialog = nullptr; }
    } clearActive;

    // Takes the place of exec(): with no show there is no paint to start the report, so it is
    // completed directly, log entry included, and then recorded for shownDialogs().
    if (queuedAnswers > 0) {
        --queuedAnswers;
        dialog->CompleteReport();
        shownDialogList.append({QString::fromStdString(dialog->report_.Message()), dialog->ReportText()});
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

// Answers left over from setNextAnswer are dropped as well, so the next error opens a real dialog
// again.
void ExceptionDialog::reset() {
    queuedAnswers = 0;
    shownDialogList.clear();
}

ExceptionDialog::ExceptionDialog(const CaughtException& exception, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , messageLabel_(new QPlainTextEdit(this))
    , okButton_(new QPushButton(QStringLiteral("&OK"), this))
    , detailsButton_(new QPushButton(QStringLiteral("&Details"), this))
    , bevel_(new Bevel(this))
    , detailsMemo_(new QPlainTextEdit(this))
    , errorLog_(ErrorFileName)
    , logReport_(LoggingOn)
    , report_(AsQtReadsIt(exception))
    , stack_(exception.record) {
    setObjectName(QStringLiteral("ExceptionDialog"));
    setFont(dialogFonts().PixelFont(QStringLiteral("MS Sans Serif"), 11));
    setMinimumWidth(200);
    resize(432, 255);
    // Kept for showEvent, which waits for a paint only when the dialog was made on the
    // application's main thread.
    shownFromMainThread_ = QThread::currentThread() == QCoreApplication::instance()->thread();
    // Read before the dialog is shown, because from then on the focus is inside the dialog itself.
    // FocusChain starts from this control.
    focusedControl_ = QApplication::focusWidget();

    // Gives the read-only text fields the window's colour, so that they look like labels and not
    // like input fields.
    QPalette flat = palette();
    flat.setColor(QPalette::Base, flat.color(QPalette::Window));

    messageLabel_->setObjectName(QStringLiteral("TextLabel"));
    messageLabel_->setAccessibleName(QStringLiteral("Meldung"));
    messageLabel_->setFrameShape(QFrame::NoFrame);
    messageLabel_->setPalette(flat);
    messageLabel_->setReadOnly(true);
    messageLabel_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    messageLabel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageLabel_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageLabel_->setToolTip(QStringLiteral("Use Ctrl+C to copy the report to the clipboard"));

    okButton_->setObjectName(QStringLiteral("OkBtn"));
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, Guarded(this, &QDialog::accept));

    detailsButton_->setObjectName(QStringLiteral("DetailsBtn"));
    // Stays disabled until CompleteReport has filled in the report; its Restore guard enables the
    // button.
    detailsButton_->setEnabled(false);
    detailsButton_->setToolTip(QStringLiteral("Show or hide additional information"));
    connect(detailsButton_, &QPushButton::clicked, this, Guarded(this, &ExceptionDialog::ToggleDetails));

    bevel_->setObjectName(QStringLiteral("Bevel1"));

    detailsMemo_->setObjectName(QStringLiteral("DetailsMemo"));
    detailsMemo_->setAccessibleName(QStringLiteral("Details"));
    detailsMemo_->setFont(dialogFonts().FixedPixelFont(QStringLiteral("Courier New"), 11));
    detailsMemo_->setPalette(flat);
    detailsMemo_->setReadOnly(true);
    detailsMemo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    detailsMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    detailsMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    setTabOrder(messageLabel_, okButton_);
    setTabOrder(okButton_, detailsButton_);
    setTabOrder(detailsButton_, detailsMemo_);
    okButton_->setFocus();
    // Key preview: the dialog sees every key before the control that has the focus.
    for (QWidget* control : {static_cast<QWidget*>(messageLabel_), static_cast<QWidget*>(okButton_),
                             static_cast<QWidget*>(detailsButton_), static_cast<QWidget*>(detailsMemo_)})
        control->installEventFilter(this);
    // A hidden widget gets its resize event only when it is shown, so the controls are placed by
    // hand. SetDetailsVisible needs this first: it reads the collapsed height from the line's
    // position.
    PlaceControls();

    expandedHeight_ = height();
    SetDetailsVisible(false);
    setWindowTitle(QStringLiteral("%1 - Anwendungsfehler").arg(QString::fromStdString(ApplicationTitle())));
    messageLabel_->setPlainText(QString::fromStdString(report_.Message()));
    UpdateMessageScrollBar();
    ShowReportLines();
}

ExceptionDialog::~ExceptionDialog() = default;

// Replaces the whole text, so it can run twice: in the constructor with the lines known so far,
// and in CompleteReport with all of them.
void ExceptionDialog::ShowReportLines() {
    QStringList lines;
    for (const std::string& line : report_.Lines())
        lines.append(QString::fromStdString(line));
    detailsMemo_->setPlainText(lines.join(QLatin1Char('\n')));
}

std::vector<std::string> ExceptionDialog::SystemLines() const {
    QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize size = display ? display->geometry().size() : QSize();
    return {ProgramLine(ZAV_PRODUCT_NAME, ZAV_PRODUCT_VERSION), SystemLine(QSysInfo::prettyProductName().toStdString()),
            ProcessorLine(), DisplayLine(size.width(), size.height(), display ? display->depth() : 0)};
}

// Goes from the control that had the focus outwards through its parents to the top-level window;
// empty when no control had the focus.
std::vector<ReportControl> ExceptionDialog::FocusChain() const {
    std::vector<ReportControl> chain;
    for (QWidget* control = focusedControl_; control; control = control->parentWidget())
        chain.push_back({ExceptionClassName(typeid(*control)), control->objectName().toStdString()});
    return chain;
}

void ExceptionDialog::CompleteReport() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    detailsMemo_->setUpdatesEnabled(false);
    // Runs on every way out, so an exception while the report is built leaves neither the wait
    // cursor nor a disabled Details button behind.
    struct Restore {
        ExceptionDialog* d;
        ~Restore() {
            d->detailsMemo_->setUpdatesEnabled(true);
            d->okButton_->setEnabled(true);
            d->detailsButton_->setEnabled(true);
            d->okButton_->setFocus();
            QApplication::restoreOverrideCursor();
        }
    } restore{this};
    // An exception without a stack record passes null here.
    report_.AddStack(stack_ ? &*stack_ : nullptr);
    report_.AddSystem(SystemLines());
    report_.AddFocusedControls(FocusChain());
    ShowReportLines();
    // Comes after all parts were added, because the log takes the report's text as it stands at
    // this moment.
    LogReport();
    detailsMemo_->moveCursor(QTextCursor::Start);
    detailsMemo_->ensureCursorVisible();
}

void ExceptionDialog::LogReport() {
    // Closes the log even when a write throws.
    struct Close {
        ErrorLog& log;
        ~Close() { log.Close(); }
    } close{errorLog_};
    if (logReport_) {
        errorLog_.WriteStamp(ExceptionReport::Width);
        errorLog_.Write(report_.Text(), 0);
    }
}

QString ExceptionDialog::ReportText() const {
    return QString::fromStdString(report_.Text());
}

void ExceptionDialog::CopyReportToClipboard() const {
    QGuiApplication::clipboard()->setText(ReportText());
}

// Switches between two heights. Folded, the window is fixed at the height where the line begins;
// unfolded, it returns to the height it had before folding and may be resized.
void ExceptionDialog::SetDetailsVisible(bool visible) {
    detailsShown_ = visible;
    QString caption = detailsButton_->text();
    // Takes off the arrows of the previous state first, so they do not pile up: "&Details >>"
    // becomes "&Details" and then "<< &Details".
    caption.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    caption = caption.trimmed();
    // The folded state has equal minimum and maximum heights; unless both are lifted first, the
    // resize below would be held to them.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    if (visible) {
        QScreen* display = screen() ? screen() : QGuiApplication::primaryScreen();
        caption = QStringLiteral("<< ") + caption;
        resize(width(), expandedHeight_);
        setMinimumHeight(collapsedHeight_ + 100);
        // The larger of the two values keeps the maximum from falling below the minimum on a very
        // low screen.
        setMaximumHeight(std::max(display ? display->geometry().height() : QWIDGETSIZE_MAX, collapsedHeight_ + 100));
    } else {
        // Remembers the height the user chose, for the next unfolding.
        expandedHeight_ = height();
        caption += QStringLiteral(" >>");
        // The first folding measures: in the 432 x 255 layout the line lies at y 91, so the window
        // becomes 91 high. Later foldings reuse that value.
        if (collapsedHeight_ == 0) {
            resize(width(), bevel_->y());
            collapsedHeight_ = height();
        } else {
            resize(width(), collapsedHeight_);
        }
        setMinimumHeight(collapsedHeight_);
        setMaximumHeight(collapsedHeight_);
    }
    PlaceControls();
    detailsButton_->setText(caption);
    detailsMemo_->setEnabled(visible);
}

void ExceptionDialog::UpdateMessageScrollBar() {
    // Lines as the label lays them out at its width, wrapped lines included.
    QTextDocument measure;
    measure.setDefaultFont(messageLabel_->font());
    measure.setDocumentMargin(messageLabel_->document()->documentMargin());
    measure.setPlainText(messageLabel_->toPlainText());
    // The label's full inner width, whether or not its scroll bar is showing, so that showing the
    // bar does not change the count that decided on it.
    measure.setTextWidth(messageLabel_->contentsRect().width());
    // Asking for the size makes the document finish its layout; the line counts below depend on
    // it.
    measure.size();
    int lines = 0;
    for (QTextBlock block = measure.begin(); block.isValid(); block = block.next())
        lines += block.layout() ? std::max(block.layout()->lineCount(), 1) : 1;
    int lineHeight = QFontMetrics(messageLabel_->font()).height();
    messageLabel_->setVerticalScrollBarPolicy(
        lines * lineHeight > messageLabel_->contentsRect().height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void ExceptionDialog::PlaceControls() {
    const int w = width();
    const int h = height();
    // Anchors of the 432 x 255 layout: the label and the line grow with the width, the buttons
    // keep their distance to the right edge, the details area grows both ways.
    messageLabel_->setGeometry(56, 8, w - 432 + 281, 75);
    okButton_->setGeometry(w - 432 + 352, 4, 75, 25);
    detailsButton_->setGeometry(w - 432 + 352, 60, 75, 25);
    bevel_->setGeometry(3, 91, w - 432 + 428, 9);
    // At height 255 the area is 150 high; at the folded height of 91 the sum is -14, which is
    // raised to 0.
    detailsMemo_->setGeometry(4, 101, w - 432 + 424, std::max(h - 255 + 150, 0));
}

void ExceptionDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again neither beeps nor adds the report parts a second time.
    if (reportRequested_)
        return;
    reportRequested_ = true;
    SystemBeep::Play(SystemBeep::Sound::Error);
    // Building the report can take a while (the first one loads the debug information): the
    // user must see the dialog first. A window is painted only once the display server has
    // exposed it, which comes after the show, so the report waits for the first paint.
    if (shownFromMainThread_ && thread() == QCoreApplication::instance()->thread()) {
        awaitingFirstPaint_ = true;
        // A window that is never painted (minimised at once, say) still gets its report.
        QTimer::singleShot(2000, this, [this] { RequestReport(); });
    } else {
        CompleteReport();
    }
}

// Called by every paint and by the timer; the first call clears the flag, so only one event is
// posted, whichever comes first.
void ExceptionDialog::RequestReport() {
    if (!awaitingFirstPaint_)
        return;
    awaitingFirstPaint_ = false;
    // Posted: a paint reaches the screen when the painting ends, before the report is built.
    QCoreApplication::postEvent(this, new QEvent(CompleteReportEvent));
}

void ExceptionDialog::customEvent(QEvent* event) {
    if (event->type() != CompleteReportEvent)
        return QDialog::customEvent(event);
    CompleteReport();
}

void ExceptionDialog::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this);
    // Placed by the size the pixmap really has (a style may give a smaller one than its metric),
    // and never beyond the window's left edge.
    const QPixmap pixmap = icon.pixmap(size, size);
    // With the label at x 56, an icon 32 wide lands at 9; one 48 wide would land at -7 and is put
    // at 0.
    const int x = std::max(messageLabel_->x() - int(pixmap.deviceIndependentSize().width()) - 15, 0);
    QPainter painter(this);
    painter.drawPixmap(x, messageLabel_->y(), pixmap);
    RequestReport();
}

void ExceptionDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The scroll bar check comes second because it measures the label at its new width.
    PlaceControls();
    UpdateMessageScrollBar();
}

// Copies the whole report, not a selection, as far as it has been built by then. Other modifiers
// held along with Ctrl do not matter.
bool ExceptionDialog::CopyOnCtrlC(QKeyEvent* event) {
    if (event->key() == Qt::Key_C && (event->modifiers() & Qt::ControlModifier)) {
        CopyReportToClipboard();
        SystemBeep::Play(SystemBeep::Sound::Message);
        return true;
    }
    return false;
}

void ExceptionDialog::keyPressEvent(QKeyEvent* event) {
    if (CopyOnCtrlC(event))
        return;
    // No button cancels this dialog: Esc leaves it open.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Swallows the key, so that a text field with the focus does not run its own copy and replace the
// report on the clipboard with its selection.
bool ExceptionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && CopyOnCtrlC(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
