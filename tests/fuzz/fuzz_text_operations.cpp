// ParseElementLine, XmlDecodeEntities and JsonQuote on arbitrary text.
#include "FuzzSupport.h"
#include "TextUtil.h"
#include "XmlText.h"

#include <QJsonArray>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = Utf16Of(data, size);

    // The name runs from the second character to the first ">", the raw text from
    // there to the first closing tag of that name.
    const QStringView line = TrimControls(QStringView(text));
    const TElementLine element = ParseElementLine(line);
    const qsizetype nameEnd = line.indexOf(u'>');
    FUZZ_CHECK(element.Name == (nameEnd > 1 ? line.sliced(1, nameEnd - 1) : QStringView()));
    const QString closing = QStringLiteral("</") + element.Name.toString() + u'>';
    const qsizetype closingAt = line.indexOf(closing);
    if (nameEnd >= 0 && closingAt >= 0)
        FUZZ_CHECK(element.Raw.data() == line.data() + nameEnd + 1 && nameEnd + 1 + element.Raw.size() == closingAt);
    else
        FUZZ_CHECK(element.Raw.isEmpty());

    // Decoding only ever shortens the text, and leaves a text without "&" alone.
    const QString decoded = XmlDecodeEntities(text);
    FUZZ_CHECK(decoded.size() <= text.size());
    if (!text.contains(u'&'))
        FUZZ_CHECK(decoded == text);

    // A quoted text is valid JSON that reads back as the text itself.
    const QString quoted = JsonQuote(text);
    FUZZ_CHECK(quoted.startsWith(u'"') && quoted.endsWith(u'"') && quoted.size() >= 2);
    for (QChar c : quoted)
        FUZZ_CHECK(c.unicode() >= 0x20);
    if (!HasLoneSurrogate(text)) {
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(ToUtf8(QStringLiteral("[") + quoted + QStringLiteral("]")), &error);
        FUZZ_CHECK(error.error == QJsonParseError::NoError);
        FUZZ_CHECK(document.array().size() == 1 && ReadBackAs(document.array().at(0).toString(), text));
    }
    return 0;
}
