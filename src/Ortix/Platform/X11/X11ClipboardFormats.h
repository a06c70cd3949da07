#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// How the clipboard's X targets become the MIME formats of a snapshot, read straight from the
// owner the way Qt's clipboard reads them one at a time: the same format names in the same order,
// each from the target Qt would pick, with the bytes Qt would hand out. Snapshots taken either way
// hold the same, so a restore offers the same.
namespace X11ClipboardFormats {

// Formats Qt makes up for a foreign selection rather than reads from it: an image in Qt's own
// form is offered again by the owner's "image/..." types.
bool isToolkitFormat(const QString &format);

// Targets of the selection protocol itself, which Qt lists among a foreign owner's formats under
// their atom names. They are no contents: the owner of the restored clipboard answers them on its
// own, so copied they would be offered twice; and asking for the side-effect ones (DELETE,
// INSERT_SELECTION, INSERT_PROPERTY) would make the owner act on its selection.
bool isProtocolTarget(const QString &format);

// The format a target stands for: the text types are "text/plain", everything else goes by its
// own name.
QString formatOf(const QByteArray &target);

// The formats of a snapshot of `targets`, each once, in the order of their first target, without
// the toolkit's and the protocol's.
QStringList snapshotFormats(const QList<QByteArray> &targets);

// The old text targets among `targets` ("STRING", "TEXT"), whose bytes a snapshot keeps as given.
QList<QByteArray> legacyTextTargets(const QList<QByteArray> &targets);

// The target the bytes of `format` are read from; empty when none of `targets` has them.
QByteArray targetFor(const QString &format, const QList<QByteArray> &targets);

// The snapshot's bytes for `format` from the bytes the owner gave for `target` (null when it gave
// none: the format is then left out). Nothing for the few conversions only Qt can make (an X
// pixmap, a colour, a UTF-16 list of URLs): those are read through Qt instead.
std::optional<QByteArray> snapshotBytes(const QString &format, const QByteArray &target, const QByteArray &data);

} // namespace X11ClipboardFormats
