// ReadTextLines on arbitrary bytes: it never fails but for a file marked as UTF-8
// that is not, and no line holds CR, LF or NUL.
#include "Error.h"
#include "FuzzSupport.h"
#include "XmlText.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fuzz-lines-%1.xml").arg(::getpid());
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool markedUtf8 = bytes.startsWith("\xEF\xBB\xBF");
    try {
        const TTextLines lines = ReadTextLines(path);
        // Each line is a piece of the decoded text, in order, free of line ends.
        const QChar *previousEnd = lines.Text.constData();
        for (QStringView line : lines) {
            FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
            FUZZ_CHECK(line.data() >= previousEnd && line.data() + line.size() <= lines.Text.constData() + lines.Text.size());
            previousEnd = line.data() + line.size();
        }
        // The decoded text has the length each encoding gives it.
        if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
            FUZZ_CHECK(lines.Text.size() == qsizetype((size - 2) / 2));
        else if (!markedUtf8)
            FUZZ_CHECK(lines.Text.size() == qsizetype(size));
        else
            FUZZ_CHECK(lines.Text == QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
                                         .decode(bytes.mid(3))
                                         .operator QString());
    } catch (const EError &error) {
        FUZZ_CHECK(markedUtf8);
        FUZZ_CHECK(error.Message().endsWith(QStringLiteral("It is not valid UTF-8 text.")));
    }
    return 0;
}
