// The last-chance exception dialog: the message beside an error icon and, behind "&Details",
// a report a developer can act on (class, throw address, throw-site stack, system, focused
// controls). The core builds the report (ExceptionReport); the dialog adds what only Qt knows
// and appends the report to the error log as soon as it is complete.
#pragma once

#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionReport.h"
#include "core/errors/ExceptionTracking.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class QPlainTextEdit;
class QPushButton;

class ExceptionDialog : public QDialog {
    Q_OBJECT
public:
    // The application's exception event. While a dialog is open, a further exception gets the
    // plain message box (caption: the application title) and no report, no log entry.
    static void HandleException(QObject* sender, const CaughtException& e);
    // Creates, fills, shows modally and frees one dialog.
    static void ShowException(const CaughtException& e);
    static bool HandlerBusy();
    // The dialog being shown, or null.
    static ExceptionDialog* ActiveDialog();

    // Test seam: each queued answer closes the next dialog at once with OK, after its report has
    // been built and logged as on the screen; the dialog is then recorded in shownDialogs().
    struct Shown {
        QString message;
        QString report;
    };
    static void setNextAnswer();
    static const QList<Shown>& shownDialogs();
    static void reset();

    explicit ExceptionDialog(const CaughtException& exception, QWidget* parent = nullptr);
    ~ExceptionDialog() override;

    // The message and the details so far: the class and address until the rest is built.
    QString ReportText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CopyReportToClipboard() const;
    void SetDetailsVisible(bool visible);
    // Adds the stack, system and control blocks, logs the report and enables the buttons.
    void CompleteReport();
    void LogReport();
    void ShowReportLines();
    std::vector<std::string> SystemLines() const;
    std::vector<ReportControl> FocusChain() const;
    void UpdateMessageScrollBar();
    // Ctrl+C, from whichever control has the focus, copies the report.
    bool CopyOnCtrlC(QKeyEvent* event);
    void ToggleDetails() { SetDetailsVisible(!detailsShown_); }
    void PlaceControls();
    // Posts the completion of the report, once: after the first paint.
    void RequestReport();

    QPlainTextEdit* messageLabel_;
    QPushButton* okButton_;
    QPushButton* detailsButton_;
    QWidget* bevel_;
    QPlainTextEdit* detailsMemo_;

    bool detailsShown_ = false;
    bool shownFromMainThread_ = false;
    QPointer<QWidget> focusedControl_;
    // Client heights: Qt sizes a window by its client area, the window manager adds the frame.
    int collapsedHeight_ = 0;
    int expandedHeight_ = 0;
    ErrorLog errorLog_;
    // Whether the handlers were installed (and logging with them) when the dialog was made.
    bool logReport_;

    ExceptionReport report_;
    std::optional<ThrowRecord> stack_;
    bool reportRequested_ = false;
    bool awaitingFirstPaint_ = false;
};
