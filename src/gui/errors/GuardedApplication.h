// The program's application object: every exception that escapes the handling of an event
// reaches the exception dialog instead of ending the program. It speaks German in Qt's own
// texts too, and gives every window the program's icon and the menu entry's identity.
#pragma once

#include <QApplication>

class GuardedApplication : public QApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);
    ~GuardedApplication() override;

    // Silent aborts (EAbort) are dropped; everything else goes to ExceptionDialog's handler
    // while the handlers are installed, and passes on unchanged otherwise.
    bool notify(QObject* receiver, QEvent* event) override;
};
