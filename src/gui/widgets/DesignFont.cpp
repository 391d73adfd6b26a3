#include "gui/widgets/DesignFont.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <algorithm>

bool FontFamilyInstalled(const QString& family) {
    // Asking the font database alone is not enough: fontconfig answers for an alias too.
    return QFontInfo(QFont(family)).family().compare(family, Qt::CaseInsensitive) == 0;
}

DesignFonts::DesignFonts(const QStringList& families)
    : keepsDesign_(std::all_of(families.begin(), families.end(), FontFamilyInstalled)) {}

// The desktop's font carries its family and its rendering settings; only its size and weight
// give way to the design's.
QFont DesignFonts::Base(const QString& family, QFont::Weight weight) const {
    QFont font = QGuiApplication::font();
    if (keepsDesign_)
        font.setFamilies({family});
    font.setWeight(weight);
    font.setItalic(false);
    return font;
}

QFont DesignFonts::Font(const QString& family, qreal pointSize, QFont::Weight weight) const {
    QFont font = Base(family, weight);
    font.setPointSizeF(pointSize);
    return font;
}

QFont DesignFonts::PixelFont(const QString& family, int pixelSize, QFont::Weight weight) const {
    QFont font = Base(family, weight);
    font.setPixelSize(pixelSize);
    return font;
}

QFont DesignFonts::FixedPixelFont(const QString& family, int pixelSize) const {
    QFont font = keepsDesign_ && FontFamilyInstalled(family) ? QFont(family)
                                                             : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(pixelSize);
    return font;
}
