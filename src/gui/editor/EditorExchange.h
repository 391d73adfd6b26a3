// The editor's import and export: "Importieren…" adds rows from an address book or a calendar
// file to the lists as if typed (saved only with "Beenden"), "Exportieren…" writes the lists as
// they stand as an iCalendar file.
#pragma once

#include <QObject>
#include <QStringList>

class EditorWindow;
class QAction;

class EditorExchange : public QObject {
    Q_OBJECT
public:
    explicit EditorExchange(EditorWindow& window);

    QAction* importAction;
    QAction* exportAction;

    void Import();
    void Export();

    // The next file dialogs answer with these names, one each, instead of showing; an empty name
    // stands for "Abbrechen".
    static void SetNextFileNamesForTesting(const QStringList& names);

private:
    EditorWindow& window_;
};
