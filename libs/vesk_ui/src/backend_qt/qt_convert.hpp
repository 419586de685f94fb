/*
 * Inline conversions between the toolkit's colour, rectangle and UTF-8 string types and their Qt
 * counterparts.
 */
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <string>
#include <string_view>

#include "vesk_ui/color.hpp"
#include "vesk_ui/geometry.hpp"

// Conversions between the toolkit's plain records and Qt's types.
namespace vesk_ui::backend {

inline QColor to_qcolor(Color color) { return QColor(color.r, color.g, color.b, color.a); }

inline QRectF to_qrect(Rect rect) { return QRectF(rect.left, rect.top, rect.width(), rect.height()); }

// Takes an explicit size, so the view need not be null-terminated and embedded nulls are kept.
inline QString to_qstring(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

inline std::string to_utf8(QString const& text)
{
    QByteArray const bytes = text.toUtf8();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace vesk_ui::backend
