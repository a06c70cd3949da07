#include "UI/AppIconArtwork.h"

#include "UI/SvgIconEngine.h"

#include <QFile>
#include <QGuiApplication>
#include <QSvgRenderer>

namespace AppIconArtwork {

namespace {

const QString appIconResource = QStringLiteral(":/AppIcon.svg");

} // namespace

QIcon make(const QString &resourcePath)
{
    QFile file(resourcePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray svg = file.readAll();
        if (QSvgRenderer(svg).isValid())
            return QIcon(new SvgIconEngine(svg));
    }
    return QGuiApplication::windowIcon();
}

QIcon image()
{
    static const QIcon icon = make(appIconResource);
    return icon;
}

} // namespace AppIconArtwork
