// The exception dialog in a real X server: the window is exposed asynchronously there, after
// it is shown, so only here does it show whether the user sees the dialog before the report
// (which can take a while to build) is ready.
#include "core/errors/ErrorLog.h"
#include "core/errors/ExceptionHandlers.h"
#include "core/errors/Exceptions.h"
#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/errors/ExceptionDialog.h"
#include "gui/errors/GuardedApplication.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <thread>
#include <xcb/xcb.h>

namespace {
class ThrowingEdit : public QLineEdit {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F2)
            throw EConvertError("'31.02.' is not a valid date");
        QLineEdit::keyPressEvent(event);
    }
};

// A window manager that maps each window a moment after it was asked to, as a desktop's
// window manager (reparenting, decorating, animating) does; without one, Xvfb maps and exposes
// a window at once, which hides an expose that comes late.
class SlowWindowManager {
public:
    bool start() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        if (xcb_generic_error_t* error = xcb_request_check(
                connection_, xcb_change_window_attributes_checked(connection_, root, XCB_CW_EVENT_MASK, &mask))) {
            free(error);
            return false;
        }
        thread_ = std::thread([this] { run(); });
        return true;
    }
    ~SlowWindowManager() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (connection_)
            xcb_disconnect(connection_);
    }

private:
    void run() {
        while (!stop_) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (!event) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            switch (event->response_type & 0x7F) {
            case XCB_MAP_REQUEST:
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                xcb_map_window(connection_, reinterpret_cast<xcb_map_request_event_t*>(event)->window);
                break;
            case XCB_CONFIGURE_REQUEST:
                configure(*reinterpret_cast<xcb_configure_request_event_t*>(event));
                break;
            default:
                break;
            }
            free(event);
            xcb_flush(connection_);
        }
    }
    void configure(const xcb_configure_request_event_t& request) {
        // Values in the order of their mask bits.
        const std::pair<uint16_t, uint32_t> fields[] = {{XCB_CONFIG_WINDOW_X, uint32_t(request.x)},
                                                        {XCB_CONFIG_WINDOW_Y, uint32_t(request.y)},
                                                        {XCB_CONFIG_WINDOW_WIDTH, request.width},
                                                        {XCB_CONFIG_WINDOW_HEIGHT, request.height},
                                                        {XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width},
                                                        {XCB_CONFIG_WINDOW_SIBLING, request.sibling},
                                                        {XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode}};
        uint32_t values[7];
        int count = 0;
        for (const auto& [bit, value] : fields)
            if (request.value_mask & bit)
                values[count++] = value;
        xcb_configure_window(connection_, request.window, request.value_mask & 0x7F, values);
    }

    xcb_connection_t* connection_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
};

// Notes, at the dialog's first paint, whether it was exposed and how far the report had come.
struct FirstPaintWatcher : QObject {
    bool painted = false;
    bool exposed = false;
    int reportLines = -1;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted && watched->objectName() == "ExceptionDialog") {
            auto* dialog = static_cast<QWidget*>(watched);
            painted = true;
            exposed = dialog->windowHandle() && dialog->windowHandle()->isExposed();
            reportLines = dialog->findChild<QPlainTextEdit*>("DetailsMemo")->document()->blockCount();
        }
        return false;
    }
};
} // namespace

class TestExceptionDialogXvfb : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        SetApplicationTitle("ZAV Ruduroz");
        QVERIFY(dir.isValid());
        ErrorFileName = dir.filePath("Ruduroz_Err.log").toStdString();
    }

    // Regression: the report was built before the window's first expose, so the user saw the
    // program frozen and no dialog while the debug information loaded.
    void dialogPaintedBeforeTheReportIsBuilt() {
        ThrowingEdit edit;
        edit.show();
        edit.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        SlowWindowManager windowManager;
        QVERIFY(windowManager.start());
        FirstPaintWatcher watcher;
        qApp->installEventFilter(&watcher);
        int linesAfter = 0;
        QTimer::singleShot(0, this, [&linesAfter] {
            ExceptionDialog* dialog = nullptr;
            auto close = qScopeGuard([&] {
                if (dialog && dialog->isVisible())
                    dialog->done(QDialog::Accepted);
            });
            QTRY_VERIFY(ExceptionDialog::ActiveDialog() && ExceptionDialog::ActiveDialog()->isVisible());
            dialog = ExceptionDialog::ActiveDialog();
            QTRY_VERIFY(dialog->findChild<QPushButton*>("DetailsBtn")->isEnabled());
            linesAfter = dialog->findChild<QPlainTextEdit*>("DetailsMemo")->document()->blockCount();
        });
        QTest::keyClick(&edit, Qt::Key_F2);
        qApp->removeEventFilter(&watcher);
        QVERIFY2(watcher.painted, "the report was built before the dialog was ever painted");
        QVERIFY(watcher.exposed);
        QCOMPARE(watcher.reportLines, 3); // the message block only: class and address
        QVERIFY(linesAfter > 10);
    }
};

int main(int argc, char** argv) {
    ExceptionHandlersGuard handlers;
    GuardedApplication app(argc, argv);
    TestExceptionDialogXvfb test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ExceptionDialogXvfb.moc"
