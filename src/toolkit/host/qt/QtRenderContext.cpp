/*
 * Draws the toolkit's rectangles, lines, images and text onto a borrowed QPainter, converting the
 * toolkit's RECT, ARGB and font description into Qt types first. Each drawing method wraps its
 * pen, brush, opacity or render-hint changes in save/restore, so no call leaks state into the
 * next. PushClip leaves its save open and PopClip closes it, so the two must come in matched,
 * nested pairs. Images are accepted only as QtHostImage and are addressed in points, which are
 * scaled by the image's device pixel ratio to find the pixels to read.
 */
#include "toolkit/host/qt/QtRenderContext.h"

#include <QFontMetrics>
#include <QPainterPath>

namespace DuiLib {

namespace {
// QRect is built from an origin plus a size, so the size comes from rc.Width() and rc.Height()
// rather than from right and bottom.
QRect ToQRect(const RECT& rc) { return QRect(rc.left, rc.top, rc.Width(), rc.Height()); }
}  // namespace

QFont ToQFont(const TFontInfo& info) {
    QFont font(QString::fromStdString(info.name));
    // Sizes below 1 are clamped to 1 because Qt does not accept a non-positive pixel size; a size
    // of 0 or -3 is drawn at 1 px.
    font.setPixelSize(std::max(1, info.size));
    font.setBold(info.bold);
    font.setItalic(info.italic);
    font.setUnderline(info.underline);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// ARGB holds alpha in the top byte, then red, green and blue. For example, 0x80FF0000 gives red
// 255, green 0, blue 0 and alpha 128.
QColor ToQColor(ARGB c) { return QColor((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, (c >> 24) & 0xFF); }

QtRenderContext::QtRenderContext(QPainter& painter) : m_painter(painter) {
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

void QtRenderContext::PushClip(const RECT& rc) {
    m_painter.save();
    // The save lets PopClip's restore bring back the previous clip. When a clip is already active,
    // the new rectangle is intersected with it, so nested clips can only shrink; with no clip yet,
    // it simply replaces.
    m_painter.setClipRect(ToQRect(rc), m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

// Undoes the save of the matching earlier PushClip, so calls must pair one to one.
void QtRenderContext::PopClip() { m_painter.restore(); }

void QtRenderContext::FillRect(const RECT& rc, ARGB color) { m_painter.fillRect(ToQRect(rc), ToQColor(color)); }

void QtRenderContext::FillRoundRect(const RECT& rc, int radius, ARGB color) {
    m_painter.save();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(ToQColor(color));
    // radius is used as both the x and y corner radius.
    m_painter.drawRoundedRect(QRectF(ToQRect(rc)), radius, radius);
    m_painter.restore();
}

void QtRenderContext::DrawRect(const RECT& rc, int width, ARGB color) {
    m_painter.save();
    QPen pen(ToQColor(color));
    pen.setWidth(width);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    // With antialiasing off, the mitred border lands on whole pixels instead of blending into its
    // neighbours.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    double half = width / 2.0;
    // A pen is centred on its path, so the path is inset by half the width. For width 2 on rc
    // {0,0,10,10}, the path is at (1,1) and is 8x8, and the stroke covers pixels 0..9, inside rc.
    m_painter.drawRect(QRectF(rc.left + half, rc.top + half, rc.Width() - width, rc.Height() - width));
    m_painter.restore();
}

void QtRenderContext::DrawLine(POINT from, POINT to, int width, ARGB color) {
    m_painter.save();
    QPen pen(ToQColor(color));
    pen.setWidthF(width);
    pen.setCapStyle(Qt::RoundCap);
    m_painter.setPen(pen);
    // Shifting both ends by half a pixel runs the line through pixel centres, so a 1-px line fills
    // one row instead of smearing over two.
    m_painter.drawLine(QPointF(from.x + 0.5, from.y + 0.5), QPointF(to.x + 0.5, to.y + 0.5));
    m_painter.restore();
}

void QtRenderContext::DrawImage(const IHostImage& hostImage, const RECT& dest, const RECT& source, const RECT& corner,
                                uint8_t alpha) {
    const auto* qt = dynamic_cast<const QtHostImage*>(&hostImage);
    // Images made by another host, and empty destination or source rectangles, are skipped without
    // drawing.
    if (!qt || dest.IsEmpty() || source.IsEmpty()) return;
    const QImage& image = qt->image();
    // Source rectangles are in points; an image with more pixels to the point is read from
    // the matching pixels.
    const double density = image.devicePixelRatio();
    auto pixels = [density](const QRect& points) {
        return QRectF(points.x() * density, points.y() * density, points.width() * density, points.height() * density);
    };
    m_painter.save();
    // alpha 0..255 maps to opacity 0.0..1.0; the restore at the end puts the previous opacity
    // back.
    m_painter.setOpacity(alpha / 255.0);
    // An all-zero corner means a single stretched copy of source onto dest.
    if (corner.left == 0 && corner.top == 0 && corner.right == 0 && corner.bottom == 0) {
        m_painter.drawImage(QRectF(ToQRect(dest)), image, pixels(ToQRect(source)));
    } else {
        // Nine pieces: the corners keep their size, the edges stretch one way, the middle both.
        int sx[4] = {source.left, source.left + corner.left, source.right - corner.right, source.right};
        int sy[4] = {source.top, source.top + corner.top, source.bottom - corner.bottom, source.bottom};
        int dx[4] = {dest.left, dest.left + corner.left, dest.right - corner.right, dest.right};
        int dy[4] = {dest.top, dest.top + corner.top, dest.bottom - corner.bottom, dest.bottom};
        // Each axis has four cut positions, and piece (r,c) spans cuts c..c+1 by r..r+1. Source
        // 0..30 with corners 5 gives sx {0,5,25,30}; dest 0..100 gives dx {0,5,95,100}, so the
        // middle column stretches 20 points into 90.
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                QRect s(sx[c], sy[r], sx[c + 1] - sx[c], sy[r + 1] - sy[r]);
                QRect d(dx[c], dy[r], dx[c + 1] - dx[c], dy[r + 1] - dy[r]);
                // A piece with no width or height is skipped, which happens when corners meet or
                // overlap inside a small rectangle.
                if (s.width() > 0 && s.height() > 0 && d.width() > 0 && d.height() > 0) m_painter.drawImage(QRectF(d), image, pixels(s));
            }
        }
    }
    m_painter.restore();
}

void QtRenderContext::DrawText(const RECT& rc, std::string_view text, const TFontInfo& font, ARGB color, UINT style) {
    // Empty text or an empty box draws nothing and leaves the painter untouched.
    if (text.empty() || rc.IsEmpty()) return;
    QFont qfont = ToQFont(font);
    m_painter.save();
    m_painter.setFont(qfont);
    m_painter.setPen(ToQColor(color));
    // Centre wins over right, and left is the fallback. Vertically, vcenter wins over bottom, and
    // top is the fallback.
    int flags = (style & DT_CENTER) ? Qt::AlignHCenter : (style & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    flags |= (style & DT_VCENTER) ? Qt::AlignVCenter : (style & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QRect box = ToQRect(rc);
    // Text wraps only when word break is set and single-line is not. Otherwise it is drawn as one
    // line, optionally cut to the box width with a trailing ellipsis measured in the same font.
    if ((style & DT_WORDBREAK) && !(style & DT_SINGLELINE)) {
        flags |= Qt::TextWordWrap;
    } else {
        flags |= Qt::TextSingleLine;
        if (style & DT_END_ELLIPSIS) s = QFontMetrics(qfont).elidedText(s, Qt::ElideRight, box.width());
    }
    m_painter.drawText(box, flags, s);
    m_painter.restore();
}

}  // namespace DuiLib
