/*
 * Keeps a list of window classes, each with a function for its name and one for its description,
 * and serves one Qt accessibility factory from it. When Qt asks for an interface by class name,
 * the factory looks the class up and wraps the widget; the wrapper calls the two functions at each
 * query, so it reports the window's current texts.
 */
#include "gui/widgets/AlertAccessible.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>

#include <vector>

namespace AlertAccessibility {
namespace {

struct AlertWindow {
    QString className;
    TextOf name;
    TextOf description;
};

// A function-local static exists from its first use, so registrations from startup code do not
// depend on the order of static initialisation.
std::vector<AlertWindow>& RegisteredWindows() {
    static std::vector<AlertWindow> windows;
    return windows;
}

class AlertWindowAccessible : public QAccessibleWidget {
public:
    AlertWindowAccessible(QWidget* window, const AlertWindow& texts)
        : QAccessibleWidget(window, QAccessible::AlertMessage)
        , texts_(texts) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return texts_.name(widget());
        if (t == QAccessible::Description)
            return WithoutShownLabels(texts_.description(widget()));
        return QAccessibleWidget::text(t);
    }

    // A screen reader reads an alert's labels itself: the description keeps only the lines that
    // no visible label shows, so that no text is heard twice.
    QString WithoutShownLabels(const QString& description) const {
        QStringList shown;
        for (const QLabel* label : widget()->findChildren<const QLabel*>())
            if (label->isVisible())
                shown << QString(label->text()).remove(QChar(0x200B));
        QStringList kept;
        // Whole lines are compared: with a visible label "A", the description "A\nB" becomes "B".
        for (const QString& line : description.split(QLatin1Char('\n')))
            if (!shown.contains(line))
                kept << line;
        return kept.join(QLatin1Char('\n'));
    }

private:
    // A copy, because a later registration may reallocate the list and leave a reference dangling.
    AlertWindow texts_;
};

QAccessibleInterface* CreateAlertInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    for (const AlertWindow& window : RegisteredWindows())
        if (window.className == className)
            return new AlertWindowAccessible(static_cast<QWidget*>(object), window);
    // Null sends Qt on to the other factories.
    return nullptr;
}

} // namespace

void RegisterAlertWindow(const char* className, TextOf name, TextOf description) {
    // One factory serves all classes, so the first registration installs it.
    if (RegisteredWindows().empty())
        QAccessible::installFactory(CreateAlertInterface);
    RegisteredWindows().push_back({QString::fromLatin1(className), name, description});
}

void ReadMessageBoxesAsAlerts() {
    // Keeps repeated calls from adding a second entry; they only renew the factory's place.
    static bool registered = false;
    if (!registered) {
        registered = true;
        RegisterAlertWindow(
            "QMessageBox", [](const QWidget* w) { return w->windowTitle(); },
            [](const QWidget* w) {
                // The cast holds because this entry is chosen by the class name QMessageBox.
                const auto* box = static_cast<const QMessageBox*>(w);
                QString text = box->text();
                if (!box->informativeText().isEmpty())
                    text += QLatin1Char('\n') + box->informativeText();
                return text;
            });
    }
    // The last factory installed is asked first: ours must come after Qt's own.
    QAccessible::removeFactory(CreateAlertInterface);
    // Qt ignores a factory it already has, hence the removal before.
    QAccessible::installFactory(CreateAlertInterface);
}

// A label wins over a text edit of the same name; with neither, the result is empty.
QString SpokenText(const QWidget* window, const char* objectName) {
    const QString name = QString::fromLatin1(objectName);
    QString text;
    if (const auto* label = window->findChild<const QLabel*>(name))
        text = label->text();
    else if (const auto* edit = window->findChild<const QPlainTextEdit*>(name))
        text = edit->toPlainText();
    text.remove(QChar(0x200B));
    return text;
}

} // namespace AlertAccessibility
