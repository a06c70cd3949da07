#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QStringView>
#include <QVarLengthArray>

// Writes JSON straight into one buffer, byte for byte as QJsonDocument::Indented lays it out:
// four spaces per level, `"key": value`, one member or element per line, an empty container as
// its brackets on two lines, and a final newline after the top-level value. Strings are escaped as
// Qt escapes them. It writes keys in the order it is given them: the caller gives them sorted.
class JsonWriter {
public:
    explicit JsonWriter(qsizetype expectedSize = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The next member's key; its value follows with one of the calls below or a container.
    void key(QLatin1StringView name);

    void value(bool flag);
    void value(qint64 number);
    // Integral doubles within 2^53 are written as integers, as QJsonValue stores them.
    void value(double number);
    void value(QStringView text);
    void value(QLatin1StringView text);

    // The document written so far; the writer is empty afterwards.
    QByteArray take();

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void indent(qsizetype levels);

    QByteArray m_out;
    // Per open container: whether it already has a member or element.
    QVarLengthArray<bool, 8> m_hasContent;
    bool m_afterKey = false;
};
