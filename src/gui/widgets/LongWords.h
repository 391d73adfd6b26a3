// Word-wrapped labels break only between words; a word wider than a whole line would be cut.
#pragma once

#include <QString>

class QFontMetrics;

// `text` with break opportunities (zero-width spaces) between the characters of every word that
// is wider than `width`, so that it wraps instead of being cut at the window's edge.
QString BreakLongWords(const QString& text, const QFontMetrics& metrics, int width);
