#include "Model/LibraryReader.h"

#include "Model/JsonField.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace LibraryReader {

namespace {

// Thrown when the text leaves the form read directly; the tree-based reader then has the say.
struct Unusual {};

// JSON nests far less deeply in a library; deeper values are left to the tree-based reader,
// which has its own limit and message.
constexpr int deepestUnknownValue = 64;

[[noreturn]] void unusual()
{
    throw Unusual{};
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The texts read stay in memory as long as the library. A conversion from UTF-8 reserves a
// character per byte, where accented letters take two bytes and most other scripts two or three:
// the room beyond the characters is given back, which the allocator does by shrinking the block
// where it lies.
QString fitted(QString text)
{
    if (text.capacity() > text.size())
        text.squeeze();
    return text;
}

// UTF-8 already checked, as the tree-based reader converts it: QString::fromUtf8 drops a byte
// order mark at the start of its input, and so a string that begins with U+FEFF reads without it.
QString fromUtf8(const char *data, qsizetype size)
{
    return fitted(QString::fromUtf8(data, size));
}

// UTF-8 already checked, in a string with escapes: the tree-based reader decodes those itself
// and keeps U+FEFF wherever it stands.
QString fromUtf8Inside(const char *data, qsizetype size)
{
    qsizetype marks = 0;
    while (size - marks * 3 >= 3 && std::memcmp(data + marks * 3, "\xEF\xBB\xBF", 3) == 0)
        ++marks;
    if (marks == 0)
        return QString::fromUtf8(data, size);
    return QString(marks, QChar(0xfeff)) + QString::fromUtf8(data + marks * 3, size - marks * 3);
}

// A JSON string as it stands in the file, between its quotes.
struct RawString {
    std::string_view text;
    bool hasEscapes = false;
    bool isAscii = true;
};

class Reader {
public:
    Reader(const char *begin, const char *end) : m_at(begin), m_end(end) {}

    StoreData document()
    {
        StoreData data;
        unsigned seen = 0;
        const auto nullableOnce = [&](unsigned which, auto read) {
            once(seen, which);
            if (!null())
                read();
        };
        // A byte order mark, like every other rarity, is left to the tree-based reader.
        skipSpace();
        object([&](std::string_view key) {
            if (key == "version")
                nullableOnce(unsigned(Top::version), [&] { data.version = wholeNumber(); });
            else if (key == "groups")
                nullableOnce(unsigned(Top::groups), [&] { data.groups = groups(); });
            else if (key == "settings")
                nullableOnce(unsigned(Top::settings), [&] { data.settings = settings(); });
            else if (key == "expansionCount")
                nullableOnce(unsigned(Top::expansionCount), [&] { data.expansionCount = wholeNumber(); });
            else
                skipValue(0);
        });
        skipSpace();
        if (m_at != m_end)
            unusual();
        return data;
    }

private:
    enum class Top : unsigned { version = 1, groups = 2, settings = 4, expansionCount = 8 };

    // ---- Records ---------------------------------------------------------------------------

    QList<SnippetGroup> groups()
    {
        QList<SnippetGroup> result;
        array([&] { result.append(group()); });
        return result;
    }

    SnippetGroup group()
    {
        enum : unsigned { id = 1, name = 2, enabled = 4, snippets = 8, prefix = 16, required = 15 };
        SnippetGroup group;
        unsigned seen = 0;
        object([&](std::string_view key) {
            if (key == "snippets") {
                once(seen, snippets);
                requireValue();
                group.snippets = snippetList();
            } else if (key == "id") {
                once(seen, id);
                requireValue();
                group.id = uuid();
            } else if (key == "name") {
                once(seen, name);
                requireValue();
                group.name = string();
            } else if (key == "enabled") {
                once(seen, enabled);
                requireValue();
                group.enabled = boolean();
            } else if (key == "prefix") {
                once(seen, prefix);
                if (!null())
                    group.prefix = string();
            } else {
                skipValue(0);
            }
        });
        if ((seen & required) != required)
            unusual();
        return group;
    }

    // A group's snippets are read into a scratch list that keeps its room from group to group,
    // then moved once into a list of their exact number: growing the group's list as they came
    // moved every snippet several times.
    QList<Snippet> snippetList()
    {
        m_scratch.clear();
        array([&] { snippet(m_scratch.emplace_back()); });
        QList<Snippet> result;
        result.reserve(qsizetype(m_scratch.size()));
        for (Snippet &snippet : m_scratch)
            result.append(std::move(snippet));
        return result;
    }

    void snippet(Snippet &snippet)
    {
        enum : unsigned {
            id = 1, abbreviation = 2, content = 4, label = 8, caseSensitive = 16, enabled = 32,
            createdAt = 64, modifiedAt = 128, adaptCase = 256, required = 255
        };
        unsigned seen = 0;
        const auto take = [&](unsigned which, auto read) {
            once(seen, which);
            requireValue();
            read();
        };
        object([&](std::string_view key) {
            if (key == "abbreviation")
                take(abbreviation, [&] { snippet.abbreviation = string(); });
            else if (key == "caseSensitive")
                take(caseSensitive, [&] { snippet.caseSensitive = boolean(); });
            else if (key == "content")
                take(content, [&] { snippet.content = string(); });
            else if (key == "createdAt")
                take(createdAt, [&] { snippet.createdAt = date(); });
            else if (key == "enabled")
                take(enabled, [&] { snippet.enabled = boolean(); });
            else if (key == "id")
                take(id, [&] { snippet.id = uuid(); });
            else if (key == "label")
                take(label, [&] { snippet.label = string(); });
            else if (key == "modifiedAt")
                take(modifiedAt, [&] { snippet.modifiedAt = date(); });
            else if (key == "adaptCase") {
                once(seen, adaptCase);
                if (!null())
                    snippet.adaptCase = boolean();
            } else {
                skipValue(0);
            }
        });
        if ((seen & required) != required)
            unusual();
    }

    AppSettings settings()
    {
        AppSettings s;
        unsigned seen = 0;
        unsigned bit = 0;
        // Each known key at most once, absent or null keeping the default.
        const auto optional = [&](auto &target, auto read) {
            once(seen, bit);
            if (!null())
                target = read();
        };
        const auto flag = [&](bool &target) { optional(target, [&] { return boolean(); }); };
        const auto code = [&](quint32 &target) { optional(target, [&] { return unsigned32(); }); };
        object([&](std::string_view key) {
            static constexpr std::string_view keys[] = {
                "expansionEnabled", "playSoundOnExpand", "didFinishOnboarding", "clipboardRestoreDelay",
                "inlineSearchEnabled", "inlineSearchKeyCode", "inlineSearchModifiers", "excludedBundleIDs",
                "undoWithBackspace", "prefix", "expandImmediately", "quickAddKeyCode", "quickAddModifiers",
                "pauseKeyCode", "pauseModifiers", "menuShowsSnippets", "dailyBackup"};
            int index = 0;
            while (index < int(std::size(keys)) && keys[index] != key)
                ++index;
            bit = 1u << index;
            switch (index) {
            case 0: flag(s.expansionEnabled); break;
            case 1: flag(s.playSoundOnExpand); break;
            case 2: flag(s.didFinishOnboarding); break;
            case 3: optional(s.clipboardRestoreDelay, [&] { return number(); }); break;
            case 4: flag(s.inlineSearchEnabled); break;
            case 5: code(s.inlineSearchKeyCode); break;
            case 6: code(s.inlineSearchModifiers); break;
            case 7: optional(s.excludedWindowClasses, [&] {
                        QStringList list;
                        array([&] { requireValue(); list.append(string()); });
                        return list;
                    });
                    break;
            case 8: flag(s.undoWithBackspace); break;
            case 9: optional(s.prefix, [&] { return string(); }); break;
            case 10: flag(s.expandImmediately); break;
            case 11: code(s.quickAddKeyCode); break;
            case 12: code(s.quickAddModifiers); break;
            case 13: code(s.pauseKeyCode); break;
            case 14: code(s.pauseModifiers); break;
            case 15: flag(s.menuShowsSnippets); break;
            case 16: flag(s.dailyBackup); break;
            default: skipValue(0); break;
            }
        });
        return s;
    }

    // A key met twice is left to the tree-based reader, which decides which one counts.
    static void once(unsigned &seen, unsigned which)
    {
        if (seen & which)
            unusual();
        seen |= which;
    }

    // ---- Values ----------------------------------------------------------------------------

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // The next significant character, which must exist.
    char next()
    {
        skipSpace();
        if (m_at == m_end)
            unusual();
        return *m_at;
    }

    void expect(char c)
    {
        if (next() != c)
            unusual();
        ++m_at;
    }

    bool literal(std::string_view word)
    {
        if (size_t(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0)
            return false;
        m_at += word.size();
        return true;
    }

    bool null()
    {
        return next() == 'n' && literal("null");
    }

    // A required value: null there is an error for the tree-based reader to name.
    void requireValue()
    {
        if (next() == 'n')
            unusual();
    }

    template <typename Member>
    void object(Member member)
    {
        expect('{');
        if (next() == '}') {
            ++m_at;
            return;
        }
        for (;;) {
            if (next() != '"')
                unusual();
            const RawString key = rawString();
            // An escaped key could spell a known one, and so could one behind a byte order mark.
            if (key.hasEscapes || !key.isAscii)
                unusual();
            expect(':');
            member(key.text);
            const char c = next();
            ++m_at;
            if (c == '}')
                return;
            if (c != ',')
                unusual();
        }
    }

    template <typename Element>
    void array(Element element)
    {
        expect('[');
        if (next() == ']') {
            ++m_at;
            return;
        }
        for (;;) {
            element();
            const char c = next();
            ++m_at;
            if (c == ']')
                return;
            if (c != ',')
                unusual();
        }
    }

    bool boolean()
    {
        const char c = next();
        if (c == 't' && literal("true"))
            return true;
        if (c == 'f' && literal("false"))
            return false;
        unusual();
    }

    // A JSON number's text, checked against the grammar.
    struct NumberText {
        std::string_view text;
        bool integral = true;
    };

    NumberText numberText()
    {
        skipSpace();
        const char *start = m_at;
        NumberText result;
        if (m_at != m_end && *m_at == '-')
            ++m_at;
        if (m_at == m_end || !isDigit(*m_at))
            unusual();
        if (*m_at == '0') {
            ++m_at;
        } else {
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && *m_at == '.') {
            result.integral = false;
            ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                unusual();
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            result.integral = false;
            ++m_at;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (m_at == m_end || !isDigit(*m_at))
                unusual();
            while (m_at != m_end && isDigit(*m_at))
                ++m_at;
        }
        result.text = std::string_view(start, size_t(m_at - start));
        return result;
    }

    // An integer literal within 64 bits; fractions, exponents and larger values are read as
    // doubles by the tree-based reader, whose rules for them stay in one place.
    qint64 wholeNumber()
    {
        const NumberText number = numberText();
        if (!number.integral)
            unusual();
        qint64 value = 0;
        const auto [end, error] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
        if (error != std::errc() || end != number.text.data() + number.text.size())
            unusual();
        return value;
    }

    quint32 unsigned32()
    {
        const qint64 value = wholeNumber();
        if (value < 0 || value > qint64(std::numeric_limits<quint32>::max()))
            unusual();
        return quint32(value);
    }

    double number()
    {
        const NumberText number = numberText();
        // A negative zero is an integer or a double depending on how it is spelt.
        if (number.text.starts_with("-0"))
            unusual();
        if (number.integral)
            return double(wholeNumber(number.text));
        double value = 0;
        const auto [end, error] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
        if (error != std::errc() || end != number.text.data() + number.text.size())
            unusual();
        return value;
    }

    static qint64 wholeNumber(std::string_view text)
    {
        qint64 value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            unusual();
        return value;
    }

    // The string at the cursor, checked: escapes well formed, UTF-8 valid and free of
    // noncharacters, no raw control characters.
    RawString rawString()
    {
        if (next() != '"')
            unusual();
        ++m_at;
        RawString raw;
        const char *start = m_at;
        for (;;) {
            if (m_at == m_end)
                unusual();
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"')
                break;
            if (c == '\\') {
                raw.hasEscapes = true;
                ++m_at;
                if (m_at == m_end)
                    unusual();
                switch (*m_at) {
                case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
                    ++m_at;
                    break;
                case 'u':
                    if (m_end - m_at < 5 || !isHex(m_at[1]) || !isHex(m_at[2]) || !isHex(m_at[3]) || !isHex(m_at[4]))
                        unusual();
                    m_at += 5;
                    break;
                default:
                    unusual();
                }
                continue;
            }
            if (c < 0x20)
                unusual();
            if (c < 0x80) {
                ++m_at;
                continue;
            }
            raw.isAscii = false;
            m_at += validSequence();
        }
        raw.text = std::string_view(start, size_t(m_at - start));
        ++m_at;
        return raw;
    }

    // The length of the multi-byte UTF-8 sequence at the cursor, when it is a well-formed
    // encoding of a character that is neither a surrogate nor a noncharacter.
    qsizetype validSequence()
    {
        const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(m_at[i]); };
        const auto continuation = [&](qsizetype i) { return i < m_end - m_at && (byte(i) & 0xc0) == 0x80; };
        const unsigned char lead = byte(0);
        char32_t codePoint = 0;
        qsizetype length = 0;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            codePoint = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            codePoint = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            codePoint = lead & 0x07;
        } else {
            unusual();
        }
        for (qsizetype i = 1; i < length; ++i) {
            if (!continuation(i))
                unusual();
            codePoint = (codePoint << 6) | (byte(i) & 0x3f);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (codePoint < least[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff)
            || (codePoint >= 0xfdd0 && codePoint <= 0xfdef) || (codePoint & 0xfffe) == 0xfffe)
            unusual();
        return length;
    }

    QString string()
    {
        const RawString raw = rawString();
        if (!raw.hasEscapes) {
            return raw.isAscii ? QString::fromLatin1(raw.text.data(), qsizetype(raw.text.size()))
                               : fromUtf8(raw.text.data(), qsizetype(raw.text.size()));
        }
        return unescaped(raw.text);
    }

    // A string with escapes, already checked by rawString. Surrogates written as escapes must
    // come in pairs; a lone one is left to the tree-based reader.
    static QString unescaped(std::string_view text)
    {
        QString result;
        result.reserve(qsizetype(text.size()));
        const char *at = text.data();
        const char *const end = at + text.size();
        const auto hex4 = [](const char *digits) {
            return char16_t((hexValue(digits[0]) << 12) | (hexValue(digits[1]) << 8)
                            | (hexValue(digits[2]) << 4) | hexValue(digits[3]));
        };
        while (at != end) {
            const char *run = at;
            while (at != end && *at != '\\')
                ++at;
            if (at != run)
                result.append(fromUtf8Inside(run, at - run));
            if (at == end)
                break;
            ++at;
            switch (*at++) {
            case '"': result.append(QLatin1Char('"')); break;
            case '\\': result.append(QLatin1Char('\\')); break;
            case '/': result.append(QLatin1Char('/')); break;
            case 'b': result.append(QLatin1Char('\b')); break;
            case 'f': result.append(QLatin1Char('\f')); break;
            case 'n': result.append(QLatin1Char('\n')); break;
            case 'r': result.append(QLatin1Char('\r')); break;
            case 't': result.append(QLatin1Char('\t')); break;
            default: {
                const char16_t unit = hex4(at);
                at += 4;
                if (QChar::isLowSurrogate(unit))
                    unusual();
                if (QChar::isHighSurrogate(unit)) {
                    if (end - at < 6 || at[0] != '\\' || at[1] != 'u')
                        unusual();
                    const char16_t low = hex4(at + 2);
                    if (!QChar::isLowSurrogate(low))
                        unusual();
                    at += 6;
                    result.append(QChar(unit));
                    result.append(QChar(low));
                } else {
                    result.append(QChar(unit));
                }
                break;
            }
            }
        }
        return fitted(std::move(result));
    }

    QUuid uuid()
    {
        const RawString raw = rawString();
        const std::string_view text = raw.text;
        if (raw.hasEscapes || text.size() != 36)
            unusual();
        for (size_t i = 0; i < text.size(); ++i) {
            const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash ? text[i] != '-' : !isHex(text[i]))
                unusual();
        }
        QUuid id;
        const auto bits = [&](size_t from, size_t count) {
            quint64 value = 0;
            for (size_t i = from; i < from + count; ++i)
                value = (value << 4) | quint64(hexValue(text[i]));
            return value;
        };
        id.data1 = uint(bits(0, 8));
        id.data2 = ushort(bits(9, 4));
        id.data3 = ushort(bits(14, 4));
        id.data4[0] = uchar(bits(19, 2));
        id.data4[1] = uchar(bits(21, 2));
        for (int i = 0; i < 6; ++i)
            id.data4[2 + i] = uchar(bits(24 + size_t(i) * 2, 2));
        return id;
    }

    // The written form "2026-03-14T08:26:53Z" is read here; any other is read by the shared
    // rule, and a date that fails it goes to the tree-based reader for its message.
    QDateTime date()
    {
        const RawString raw = rawString();
        const std::string_view text = raw.text;
        if (!raw.hasEscapes && text.size() == 20 && text[4] == '-' && text[7] == '-' && text[10] == 'T'
            && text[13] == ':' && text[16] == ':' && text[19] == 'Z') {
            int numbers[6] = {};
            const int starts[6] = {0, 5, 8, 11, 14, 17};
            const int widths[6] = {4, 2, 2, 2, 2, 2};
            bool digits = true;
            for (int n = 0; n < 6 && digits; ++n) {
                for (int i = starts[n]; i < starts[n] + widths[n]; ++i) {
                    if (!isDigit(text[size_t(i)])) {
                        digits = false;
                        break;
                    }
                    numbers[n] = numbers[n] * 10 + (text[size_t(i)] - '0');
                }
            }
            if (digits) {
                const QDate day(numbers[0], numbers[1], numbers[2]);
                const QTime time(numbers[3], numbers[4], numbers[5]);
                if (!day.isValid() || !time.isValid())
                    unusual();
                return QDateTime(day, time, Qt::UTC);
            }
        }
        const QString spelt = raw.hasEscapes ? unescaped(text) : fromUtf8(text.data(), qsizetype(text.size()));
        try {
            return JsonField::toDate(QJsonValue(spelt));
        } catch (const JsonDecodeError &) {
            unusual();
        }
    }

    // A value under an unknown key: checked, then dropped, as the tree-based reader drops it.
    void skipValue(int depth)
    {
        if (depth > deepestUnknownValue)
            unusual();
        switch (next()) {
        case '{':
            object([&](std::string_view) { skipValue(depth + 1); });
            return;
        case '[':
            array([&] { skipValue(depth + 1); });
            return;
        case '"':
            rawString();
            return;
        case 't':
        case 'f':
            boolean();
            return;
        case 'n':
            if (!null())
                unusual();
            return;
        default: {
            const NumberText number = numberText();
            // What a double cannot hold is an error to the tree-based reader.
            double value = 0;
            const auto [end, error] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
            if (error != std::errc() || end != number.text.data() + number.text.size())
                unusual();
            return;
        }
        }
    }

    const char *m_at;
    const char *const m_end;
    std::vector<Snippet> m_scratch;
};

} // namespace

std::optional<StoreData> readDirectly(const QByteArray &json)
{
    try {
        return Reader(json.constData(), json.constData() + json.size()).document();
    } catch (const Unusual &) {
        return std::nullopt;
    }
}

StoreData read(const QByteArray &json)
{
    if (std::optional<StoreData> data = readDirectly(json))
        return std::move(*data);
    return JsonField::document(json, StoreData::fromJson);
}

} // namespace LibraryReader
