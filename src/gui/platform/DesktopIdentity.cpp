/*
 * Hands the program's names and icon to Qt and loads Qt's German texts. The argument step must
 * precede the application object, which reads the command line; the other two need that object.
 */
#include "gui/platform/DesktopIdentity.h"

#include "gui/platform/DisplayPlatform.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

void NameWindowsInArguments(PlatformArguments& arguments) {
    arguments.AddAfterProgram("-name", DesktopEntryName);
}

void ApplyDesktopIdentity() {
    QGuiApplication::setDesktopFileName(QString::fromLatin1(DesktopEntryName));
    QCoreApplication::setApplicationName(QString::fromLatin1(WindowClassName));
    QIcon icon;
    for (const char* size : {"48x48", "256x256"})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1/apps/ruduroz.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
}

bool LoadQtGermanTexts() {
    // Installing a translator does not pass on its ownership. The application object, as parent,
    // deletes it at the end, so only a failed load deletes it by hand.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
