// The last-chance exception dialog: the message beside an error icon and, behind "&Details",
// a report a developer can act on (class, throw address, throw-site stack, system, focused
// controls). The report is appended to the error log as soon as it is built.
#pragma once

#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionTracking.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>

class QPlainTextEdit;
class QPushButton;

enum class ReportSection { rsStack = 1, rsSystem = 2, rsActiveControls = 4 };

class ExceptionDialog : public QDialog {
    Q_OBJECT
public:
    // The application's exception event. While a dialog is open, a further exception gets the
    // plain message box (caption: the application title) and no report, no log entry.
    static void ExceptionHandler(QObject* sender, const CaughtException& e);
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

    explicit ExceptionDialog(QWidget* parent = nullptr);
    ~ExceptionDialog() override;

    QString GetReportAsText() const;
    void CopyReportToClipboard() const;
    void SetDetailsVisible(bool v);
    bool IsDetailsShown() const { return DetailsShown; }
    int CollapsedClientHeight() const { return CollapsedHeight; }

protected:
    virtual int ReportMaxColumns() const { return 100; }
    virtual QChar ReportNewBlockDelimiterChar() const { return QLatin1Char('-'); }
    virtual void BeforeCreateDetails() {}
    virtual void AfterCreateDetails() {}
    virtual void CreateDetailInfo();

    void CreateReport(int sections);
    void CreateDetails();
    void NextDetailBlock();
    void ReportToLog();
    void UpdateTextLabelScrollbars();

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void customEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMessage(const std::string& message);
    void AddDetail(const QString& line);
    bool FormKeyDown(QKeyEvent* event);
    void DetailsBtnClick() { SetDetailsVisible(!DetailsShown); }
    void PlaceControls();
    // Posts the building of the report, once: after the first paint.
    void RequestDetails();

    QPlainTextEdit* TextLabel;
    QPushButton* OkBtn;
    QPushButton* DetailsBtn;
    QWidget* Bevel1;
    QPlainTextEdit* DetailsMemo;

    bool DetailsShown = false;
    bool ShownFromMainThread = false;
    QPointer<QWidget> FocusedControl;
    // Client heights: Qt sizes a window by its client area, the window manager adds the frame.
    int CollapsedHeight = 0;
    int ExpandedClientHeight = 0;
    std::unique_ptr<ErrorLog> errorLog_;
    // 1: the report goes to the log; 2: the message label's scroll bar is left alone.
    int Tag = 0;

    QString messageText_;
    std::optional<ThrowRecord> stack_;
    bool detailsRequested_ = false;
    bool awaitingFirstPaint_ = false;
};
