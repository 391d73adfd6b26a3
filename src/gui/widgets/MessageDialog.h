// The message box whose title is composed from the application title and the kind of message.
#pragma once

#include <QString>
#include <cstdint>

enum MessageKind : int { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirmation = 3 };

// One bit per button, as the callers have always passed them.
enum MessageButton : std::uint16_t {
    mbYes = 1 << 0,
    mbNo = 1 << 1,
    mbOK = 1 << 2,
    mbCancel = 1 << 3,
    mbAbort = 1 << 4,
    mbRetry = 1 << 5,
    mbIgnore = 1 << 6,
};

// Button codes of the result.
enum MessageResult : int { idOK = 1, idCancel = 2, idAbort = 3, idRetry = 4, idIgnore = 5, idYes = 6, idNo = 7 };

QString MessageDialogTitle(int kind, bool withApplicationTitle);
int ShowMessageDialog(const QString& text, int kind, std::uint16_t buttons, bool withApplicationTitle);
