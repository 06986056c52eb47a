// The form's font and the Tahoma provided where the system has none; see
// FormFonts.h.
#include "app/qt/FormFonts.h"

#include "app/form/FormLayout.h"
#include "app/qt/QtHost.h"

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QtEndian>

#include <utility>

QFont FormFont()
{
    QFont font(ToQString(FormFontFace));
    font.setPixelSize(FormFontPixels);
    return font;
}

namespace {
// Whether the bold Tahoma is drawn from the regular strokes of fonts-wine's
// Tahoma Bold, which Qt emboldens by a little (see ProvideTahoma).
bool EmboldenedOutlines = false;

// Ink of the glyph of 'l' drawn 100 pixels high: a measure of the stroke.
qint64 StrokeInk(const QRawFont &font)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(QStringLiteral("l"));
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return 0;
    QImage picture(100, 140, QImage::Format_Grayscale8);
    picture.fill(0);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(20, 110);
    painter.fillPath(font.pathForGlyph(glyphs.first()), Qt::white);
    painter.end();
    qint64 ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (const uchar *pixel = picture.constScanLine(y), *end = pixel + picture.width(); pixel != end; ++pixel)
            ink += *pixel;
    return ink;
}

// The font marked semi-bold instead of bold: the weight class of its OS/2 table
// 600, the bold bits of its OS/2 selection and of its head table's style cleared.
// The font is returned as it is when these tables are not found whole.
QByteArray AsSemiBold(QByteArray font)
{
    auto *bytes = reinterpret_cast<uchar *>(font.data());
    const qsizetype size = font.size();
    if (size < 12)
        return font;
    const int tables = qFromBigEndian<quint16>(bytes + 4);
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= size; ++i) {
        const uchar *record = bytes + 12 + 16 * i;
        const QByteArray tag(reinterpret_cast<const char *>(record), 4);
        const quint32 offset = qFromBigEndian<quint32>(record + 8);
        const quint32 length = qFromBigEndian<quint32>(record + 12);
        if (offset > quint64(size) || length > quint64(size) - offset)
            continue;
        uchar *table = bytes + offset;
        if (tag == "OS/2" && length >= 64) {
            qToBigEndian<quint16>(600, table + 4);
            qToBigEndian<quint16>(qFromBigEndian<quint16>(table + 62) & ~0x20u, table + 62);
        } else if (tag == "head" && length >= 46) {
            qToBigEndian<quint16>(qFromBigEndian<quint16>(table + 44) & ~0x01u, table + 44);
        }
    }
    return font;
}
}

void ProvideTahoma(const QString &fontFolder)
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    QFile regularFile(fontFolder + QStringLiteral("/tahoma.ttf"));
    QFile boldFile(fontFolder + QStringLiteral("/tahomabd.ttf"));
    if (!regularFile.open(QIODevice::ReadOnly))
        return;
    const QByteArray regular = regularFile.readAll();
    QFontDatabase::addApplicationFontFromData(regular);
    if (!boldFile.open(QIODevice::ReadOnly))
        return;
    QByteArray bold = boldFile.readAll();
    // The Tahoma Bold of fonts-wine draws its bold strokes only in its bitmaps
    // (8 to 16 pixels, drawn without antialiasing); its outlines, which Qt draws,
    // have the regular strokes at the bold widths. Such a face is registered as
    // semi-bold, and Qt emboldens its outlines for the bold font: the strokes are
    // thickened, the widths stay those of Tahoma Bold.
    if (StrokeInk(QRawFont(bold, 100)) < StrokeInk(QRawFont(regular, 100)) * 5 / 4) {
        bold = AsSemiBold(std::move(bold));
        EmboldenedOutlines = true;
    }
    QFontDatabase::addApplicationFontFromData(bold);
}

bool BoldOutlinesEmboldened() { return EmboldenedOutlines; }
