// Answering a real modal window from the test that opens it.
#pragma once

#include <QApplication>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs `check` on the next modal window once it is shown and exposed, then closes it, also
// when the check fails, so that no modal loop is left behind.
inline void whenShown(std::function<void(QWidget*)> check) {
    QTimer::singleShot(0, [check] {
        QWidget* modal = nullptr;
        auto close = qScopeGuard([&] {
            if (modal)
                modal->close();
        });
        QTRY_VERIFY(QApplication::activeModalWidget() && QApplication::activeModalWidget()->isVisible());
        modal = QApplication::activeModalWidget();
        QVERIFY(QTest::qWaitForWindowExposed(modal));
        check(modal);
    });
}
