/*
 * Shows one modal box for a message kind and a bit set of buttons, and returns the numeric code of
 * the button that closed it. ShowMessageDialog picks icon and title by kind, reduces the bits to a
 * Qt button set and maps Qt's answer back to an id code. The kind is also the index into the two
 * tables, so IsKnownKind has to pass before either is read.
 */
#include "gui/widgets/MessageDialog.h"

#include "core/platform/ProgramFile.h"
#include "core/text/Words.h"
#include "gui/widgets/MessageBox.h"

#include <QApplication>

namespace {
// The four kind words are user texts; they live together as the program's string table.
const char* const KindWords[] = {"Warnung", "Fehler", "Information", "Bestätigung"};
const QMessageBox::Icon KindIcons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                       QMessageBox::Question};

bool IsKnownKind(int kind) {
    return kind >= mkWarning && kind <= mkConfirmation;
}

// The first matching combination wins, and bits it does not name are dropped: mbYes | mbCancel (1
// + 8 = 9) gives Yes and No without Cancel. A set that matches nothing, 0 included, still gets an
// OK button.
QMessageBox::StandardButtons BoxButtons(std::uint16_t set) {
    auto has = [set](std::uint16_t b) { return (set & b) != 0; };
    if (has(mbYes) && has(mbNo) && has(mbCancel))
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    if (has(mbYes) || has(mbNo))
        return QMessageBox::Yes | QMessageBox::No;
    if (has(mbOK) && has(mbCancel))
        return QMessageBox::Ok | QMessageBox::Cancel;
    if (has(mbAbort) && has(mbRetry) && has(mbIgnore))
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    if (has(mbRetry) && has(mbCancel))
        return QMessageBox::Retry | QMessageBox::Cancel;
    return QMessageBox::Ok;
}

int ResultCode(QMessageBox::StandardButton b) {
    switch (b) {
    case QMessageBox::Ok:
        return idOK;
    case QMessageBox::Abort:
        return idAbort;
    case QMessageBox::Retry:
        return idRetry;
    case QMessageBox::Ignore:
        return idIgnore;
    case QMessageBox::Yes:
        return idYes;
    case QMessageBox::No:
        return idNo;
    default:
        return idCancel; // also the close box, as the system reports it
    }
}
} // namespace

QString MessageDialogTitle(int kind, bool withApplicationTitle) {
    QString appTitle = QString::fromStdString(ApplicationTitle());
    // A kind outside 0 to 3 has no word, so the title is the application title even when
    // withApplicationTitle is false.
    if (!IsKnownKind(kind))
        return appTitle;
    QString word = QString::fromUtf8(KindWords[kind]);
    return withApplicationTitle ? appTitle + QStringLiteral(" - ") + word : word;
}

int ShowMessageDialog(const QString& text, int kind, std::uint16_t buttons, bool withApplicationTitle) {
    QMessageBox::Icon icon = IsKnownKind(kind) ? KindIcons[kind] : QMessageBox::NoIcon;
    // Owned by the window the user works in: the modal one, also while another program has the focus.
    QWidget* owner =
        QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    return ResultCode(
        MessageBox::show(owner, icon, MessageDialogTitle(kind, withApplicationTitle), text, BoxButtons(buttons)));
}
