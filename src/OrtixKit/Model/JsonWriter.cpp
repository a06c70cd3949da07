#include "Model/JsonWriter.h"

#include "Support/LargeBuffer.h"

#include <QJsonValue>
#include <QLocale>

namespace {

constexpr qsizetype spacesPerLevel = 4;

char hexDigit(unsigned value)
{
    return "0123456789abcdef"[value & 0xf];
}

// `Unit` is char16_t for UTF-16 text or uchar for Latin-1 text, which never holds a surrogate.
template <typename Unit>
void appendEscaped(QByteArray &out, const Unit *source, qsizetype size)
{
    // Room for the worst case, six bytes per UTF-16 unit, written through a raw cursor; the
    // buffer is cut back to what was written at the end.
    const qsizetype start = out.size();
    out.resize(start + size * 6);
    char *const begin = out.data() + start;
    char *cursor = begin;
    const Unit *const end = source + size;
    const auto escapeUnit = [&](char16_t unit) {
        *cursor++ = '\\';
        *cursor++ = 'u';
        *cursor++ = hexDigit(unit >> 12);
        *cursor++ = hexDigit(unit >> 8);
        *cursor++ = hexDigit(unit >> 4);
        *cursor++ = hexDigit(unit);
    };
    while (source != end) {
        const char16_t unit = *source++;
        if (unit < 0x80) {
            if (unit >= 0x20 && unit != '"' && unit != '\\') {
                *cursor++ = char(unit);
                continue;
            }
            *cursor++ = '\\';
            switch (unit) {
            case '"': *cursor++ = '"'; break;
            case '\\': *cursor++ = '\\'; break;
            case '\b': *cursor++ = 'b'; break;
            case '\f': *cursor++ = 'f'; break;
            case '\n': *cursor++ = 'n'; break;
            case '\r': *cursor++ = 'r'; break;
            case '\t': *cursor++ = 't'; break;
            default:
                --cursor;
                escapeUnit(unit);
            }
        } else if (unit < 0x800) {
            *cursor++ = char(0xc0 | (unit >> 6));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (unit == 0xfeff) {
            // Written as an escape: a JSON reader may take a raw U+FEFF at the start of a string
            // for a byte order mark and drop it, and the text would lose it on the next load.
            escapeUnit(unit);
        } else if (!QChar::isSurrogate(unit)) {
            *cursor++ = char(0xe0 | (unit >> 12));
            *cursor++ = char(0x80 | ((unit >> 6) & 0x3f));
            *cursor++ = char(0x80 | (unit & 0x3f));
        } else if (QChar::isHighSurrogate(unit) && source != end && QChar::isLowSurrogate(*source)) {
            const char32_t point = QChar::surrogateToUcs4(unit, *source++);
            *cursor++ = char(0xf0 | (point >> 18));
            *cursor++ = char(0x80 | ((point >> 12) & 0x3f));
            *cursor++ = char(0x80 | ((point >> 6) & 0x3f));
            *cursor++ = char(0x80 | (point & 0x3f));
        } else {
            // A lone surrogate has no UTF-8 form; it is kept as an escape, as Qt's writer does.
            escapeUnit(unit);
        }
    }
    out.resize(start + (cursor - begin));
}

} // namespace

JsonWriter::JsonWriter(qsizetype expectedSize)
{
    LargeBuffer::reserve(m_out, expectedSize);
}

void JsonWriter::beginObject()
{
    open('{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    open('[');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(QLatin1StringView name)
{
    beforeValue();
    m_out.append('"');
    appendEscaped(m_out, reinterpret_cast<const uchar *>(name.data()), name.size());
    m_out.append("\": ", 3);
    m_afterKey = true;
}

void JsonWriter::value(bool flag)
{
    beforeValue();
    m_out.append(flag ? QByteArrayView("true") : QByteArrayView("false"));
}

void JsonWriter::value(qint64 number)
{
    beforeValue();
    m_out.append(QByteArray::number(number));
}

void JsonWriter::value(double number)
{
    // QJsonValue decides which doubles it keeps as integers; asking it keeps the two in step.
    const QJsonValue stored(number);
    if (stored.toVariant().typeId() == QMetaType::LongLong) {
        value(stored.toInteger());
        return;
    }
    beforeValue();
    m_out.append(QByteArray::number(number, 'g', QLocale::FloatingPointShortest));
}

void JsonWriter::value(QStringView text)
{
    beforeValue();
    m_out.append('"');
    appendEscaped(m_out, text.utf16(), text.size());
    m_out.append('"');
}

void JsonWriter::value(QLatin1StringView text)
{
    beforeValue();
    m_out.append('"');
    appendEscaped(m_out, reinterpret_cast<const uchar *>(text.data()), text.size());
    m_out.append('"');
}

QByteArray JsonWriter::take()
{
    m_out.append('\n');
    m_hasContent.clear();
    m_afterKey = false;
    return std::exchange(m_out, QByteArray());
}

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_hasContent.isEmpty())
        return;
    if (m_hasContent.last())
        m_out.append(",\n", 2);
    m_hasContent.last() = true;
    indent(m_hasContent.size());
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    m_out.append(bracket);
    m_out.append('\n');
    m_hasContent.append(false);
}

void JsonWriter::close(char bracket)
{
    if (m_hasContent.last())
        m_out.append('\n');
    m_hasContent.removeLast();
    indent(m_hasContent.size());
    m_out.append(bracket);
}

void JsonWriter::indent(qsizetype levels)
{
    m_out.append(levels * spacesPerLevel, ' ');
}

