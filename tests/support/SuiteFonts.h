// The tests measure windows in DejaVu, the one font family of the suite's font configuration
// (tests/support/fonts.conf.in, which CTest hands every test through FONTCONFIG_FILE).
#pragma once

#include <QFontDatabase>
#include <QStringList>

// The font families the application sees beyond DejaVu and fontconfig's generic names: none
// under the suite's configuration.
inline QStringList FamiliesBeyondSuiteFonts() {
    const QStringList generic{QStringLiteral("Monospace"), QStringLiteral("Sans Serif"), QStringLiteral("Serif")};
    QStringList beyond;
    for (const QString& family : QFontDatabase::families())
        if (!family.startsWith(QStringLiteral("DejaVu")) && !generic.contains(family))
            beyond << family;
    return beyond;
}

inline constexpr const char* SuiteFontsMissing =
    "fonts beyond DejaVu: run the test through ctest, which sets FONTCONFIG_FILE to the suite's configuration";
