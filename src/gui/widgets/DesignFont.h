// The fonts of a window. Its design names font families that a Linux desktop rarely has
// ("MS Sans Serif", "Arial", "Arial Black"). Where one of them is missing, fontconfig would
// pick a substitute for each text on its own, and one window would show several families,
// none of them the desktop's. So a window keeps its design's families only where all of them
// are installed; otherwise every text of it is set in the desktop's user-interface family, in
// the design's sizes and weights, so that the headings stay large and bold and the layout holds.
#pragma once

#include <QFont>
#include <QStringList>

class DesignFonts {
public:
    // `families`: every proportional family that the window's design names.
    explicit DesignFonts(const QStringList& families);

    QFont Font(const QString& family, qreal pointSize, QFont::Weight weight = QFont::Normal) const;
    QFont PixelFont(const QString& family, int pixelSize, QFont::Weight weight = QFont::Normal) const;
    // Fixed-pitch text (a report to read column by column): the design's family where it is
    // installed, else the desktop's fixed-pitch font.
    QFont FixedPixelFont(const QString& family, int pixelSize) const;

    // Whether the window shows its design's families.
    bool KeepsDesign() const { return keepsDesign_; }

private:
    QFont Base(const QString& family, QFont::Weight weight) const;

    bool keepsDesign_;
};

// Whether text asked for in the family is drawn in it, not in a substitute.
bool FontFamilyInstalled(const QString& family);
