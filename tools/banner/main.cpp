// Draws the about dialog's banner: a gradient in the two main colours of the program's logo, a shield
// with a keyhole and the product's name. Usage: tutelio-banner <logo image> <output PNG>.

#include "core/Version.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// The banner's size in pixels. The gradient runs from the top-left corner to the bottom-right one,
// so it runs along the diagonal.
constexpr int kWidth = 477;
constexpr int kHeight = 85;

// The mean colour of the logo's pixels in columns [from, to), ignoring near-white background.
QColor meanColour(const QImage& logo, int from, int to, const QColor& fallback)
{
    // Sums the channels as fractions over every row of the column range, skipping near-white
    // pixels. When every pixel is skipped, or from equals to, count stays 0 and the fallback is
    // used. For a logo 90 pixels wide, the callers pass columns 0–29 and 60–89.
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = from; x < to; ++x) {
            const QColor c = logo.pixelColor(x, y);
            if (c.lightness() > 225)
                continue;
            r += c.redF();
            g += c.greenF();
            b += c.blueF();
            ++count;
        }
    if (count == 0)
        return fallback;
    return QColor::fromRgbF(float(r / count), float(g / count), float(b / count));
}

// A colour dark enough for white text on it.
QColor forWhiteText(QColor c)
{
    // Each pass darkens by a factor of 115, until the lightness is 110 or less; an already dark
    // colour comes back unchanged.
    while (c.lightness() > 110)
        c = c.darker(115);
    return c;
}

// The outline starts at the top centre, curves out to a shoulder at 12% of the height on the
// right, runs straight down to 45%, curves to a point at the bottom centre, and then mirrors this
// on the left back to the top.
QPainterPath shield(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.center().x(), r.top());
    path.cubicTo(r.center().x() + r.width() * 0.25, r.top() + r.height() * 0.08, r.right(),
                 r.top() + r.height() * 0.1, r.right(), r.top() + r.height() * 0.12);
    path.lineTo(r.right(), r.top() + r.height() * 0.45);
    path.cubicTo(r.right(), r.top() + r.height() * 0.75, r.center().x() + r.width() * 0.2,
                 r.bottom() - r.height() * 0.08, r.center().x(), r.bottom());
    path.cubicTo(r.center().x() - r.width() * 0.2, r.bottom() - r.height() * 0.08, r.left(),
                 r.top() + r.height() * 0.75, r.left(), r.top() + r.height() * 0.45);
    path.lineTo(r.left(), r.top() + r.height() * 0.12);
    path.cubicTo(r.left(), r.top() + r.height() * 0.1, r.center().x() - r.width() * 0.25,
                 r.top() + r.height() * 0.08, r.center().x(), r.top());
    path.closeSubpath();
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QGuiApplication is built, so that drawing and fonts work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tutelio-banner <logo image> <output PNG>\n");
        return 2;
    }
    // A file that cannot be read gives a null image, and the conversion keeps it null, so one
    // check covers both steps.
    const QImage logo = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
    if (logo.isNull()) {
        std::fprintf(stderr, "tutelio-banner: cannot read %s\n", argv[1]);
        return 1;
    }
    const QColor left = forWhiteText(meanColour(logo, 0, logo.width() / 3, QColor(0x1f, 0x4e, 0x8c)));
    const QColor right =
        forWhiteText(meanColour(logo, logo.width() * 2 / 3, logo.width(), QColor(0x2b, 0x7a, 0x4b)));

    QImage banner(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&banner);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    // The left colour is darkened further, so the gradient starts deeper than the logo's own
    // colour.
    gradient.setColorAt(0, left.darker(130));
    gradient.setColorAt(1, right);
    p.fillRect(banner.rect(), gradient);
    // A thin light rule along the bottom edge.
    p.fillRect(QRect(0, kHeight - 3, kWidth, 3), QColor(255, 255, 255, 90));

    // With this rectangle the keyhole's centre is at (48, 34.8): the middle of 22..74, and 40%
    // down its 62-pixel height from 10. The slot below it widens from 6 to 11 pixels over 18
    // pixels.
    const QRectF mark(22, 10, 52, 62);
    p.setPen(QPen(QColor(255, 255, 255), 3));
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawPath(shield(mark));
    // The keyhole.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    const QPointF c(mark.center().x(), mark.top() + mark.height() * 0.4);
    p.drawEllipse(c, 7, 7);
    QPainterPath slot;
    slot.moveTo(c.x() - 3, c.y() + 3);
    slot.lineTo(c.x() + 3, c.y() + 3);
    slot.lineTo(c.x() + 5.5, c.y() + 21);
    slot.lineTo(c.x() - 5.5, c.y() + 21);
    slot.closeSubpath();
    p.drawPath(slot);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255));
    // The text box starts at x 92, past the shield's right edge at 74, and stops 4 pixels short of
    // the bottom so that the centring leaves out the light rule.
    p.drawText(QRectF(92, 0, kWidth - 100, kHeight - 4), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromUtf8(core::version::fileDescription));
    // Painting ends before the save, so the image holds every stroke.
    p.end();

    if (!banner.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "tutelio-banner: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
