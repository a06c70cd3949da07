#include "UI/SystemSymbol.h"

#include "UI/SvgIconEngine.h"

#include <QFile>
#include <QHash>

namespace SystemSymbol {

namespace {

// Symbol name -> vendored SVG (file name without ".svg"; "-filled" marks the filled forms).
// Chosen for the shape the symbol shows, not its name: "tray" is an inbox, "internaldrive" a
// server unit, "circle.lefthalf.filled" the contrast circle.
const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("arrow.right"), QStringLiteral("arrow-right")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("refresh")},
        {QStringLiteral("calendar"), QStringLiteral("calendar")},
        {QStringLiteral("character.cursor.ibeam"), QStringLiteral("cursor-text")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("circle-check")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("circle-check-filled")},
        {QStringLiteral("checkmark.shield.fill"), QStringLiteral("shield-check-filled")},
        {QStringLiteral("circle.lefthalf.filled"), QStringLiteral("contrast")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("clipboard-text")},
        {QStringLiteral("doc.plaintext"), QStringLiteral("file-text")},
        {QStringLiteral("ellipsis.circle"), QStringLiteral("dots-circle-horizontal")},
        {QStringLiteral("exclamationmark.circle.fill"), QStringLiteral("alert-circle-filled")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("alert-triangle")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("alert-triangle-filled")},
        {QStringLiteral("eye"), QStringLiteral("eye")},
        {QStringLiteral("gearshape"), QStringLiteral("settings")},
        {QStringLiteral("hand.raised.square"), QStringLiteral("hand-stop")},
        {QStringLiteral("icloud"), QStringLiteral("cloud")},
        {QStringLiteral("info.circle"), QStringLiteral("info-circle")},
        {QStringLiteral("internaldrive"), QStringLiteral("server")},
        {QStringLiteral("keyboard"), QStringLiteral("keyboard")},
        {QStringLiteral("lock.shield"), QStringLiteral("shield-lock")},
        {QStringLiteral("magnifyingglass"), QStringLiteral("search")},
        {QStringLiteral("menubar.rectangle"), QStringLiteral("layout-navbar")},
        {QStringLiteral("minus"), QStringLiteral("minus")},
        {QStringLiteral("minus.circle"), QStringLiteral("circle-minus")},
        {QStringLiteral("moon"), QStringLiteral("moon")},
        {QStringLiteral("nosign"), QStringLiteral("ban")},
        {QStringLiteral("paintpalette"), QStringLiteral("palette")},
        {QStringLiteral("pause"), QStringLiteral("player-pause")},
        {QStringLiteral("pause.circle"), QStringLiteral("circle-pause")},
        {QStringLiteral("pause.fill"), QStringLiteral("player-pause-filled")},
        {QStringLiteral("play"), QStringLiteral("player-play")},
        {QStringLiteral("plus"), QStringLiteral("plus")},
        {QStringLiteral("plus.rectangle.on.rectangle"), QStringLiteral("copy-plus")},
        {QStringLiteral("record.circle"), QStringLiteral("circle-dot")},
        {QStringLiteral("sun.max"), QStringLiteral("sun")},
        {QStringLiteral("tag"), QStringLiteral("tag")},
        {QStringLiteral("text.alignleft"), QStringLiteral("align-left")},
        {QStringLiteral("text.badge.plus"), QStringLiteral("text-plus")},
        {QStringLiteral("tray"), QStringLiteral("inbox")},
        {QStringLiteral("xmark"), QStringLiteral("x")},
        {QStringLiteral("xmark.circle.fill"), QStringLiteral("circle-x-filled")},
    };
    return symbols;
}

QByteArray svgData(const QString &name)
{
    const QString path = resourcePath(name);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QStringList names()
{
    QStringList result = table().keys();
    result.sort();
    return result;
}

QString resourcePath(const QString &name)
{
    const auto it = table().constFind(name);
    if (it == table().constEnd())
        return {};
    return QStringLiteral(":/icons/") + it.value() + QStringLiteral(".svg");
}

QIcon icon(const QString &name, const Color &tint)
{
    const QByteArray svg = svgData(name);
    if (svg.isEmpty())
        return {};
    return QIcon(new SvgIconEngine(svg, tint));
}

QIcon icon(const QString &name, const QColor &tint)
{
    const QByteArray svg = svgData(name);
    if (svg.isEmpty())
        return {};
    return QIcon(new SvgIconEngine(svg, tint));
}

QPixmap pixmap(const QString &name, const QSize &size, const QColor &tint, qreal devicePixelRatio)
{
    const QByteArray svg = svgData(name);
    if (svg.isEmpty())
        return {};
    QPixmap result =
        QPixmap::fromImage(SvgIconEngine::render(svg, size * devicePixelRatio, tint));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace SystemSymbol
