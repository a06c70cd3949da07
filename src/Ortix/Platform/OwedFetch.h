#pragma once

#include <QString>

#include <optional>

namespace Platform {

// A paste one program still owes: it was sent its paste key while the selection held `text`, had
// not fetched it when the user's own contents went back there, and may well read the key later (a
// busy program that cannot be asked whether it still reads its events). Its next fetch of the
// selection is that paste and gets the text; every other program, and this one afterwards, gets
// the user's contents. A program is known by the client part of its window ids: the bits outside
// the server's resource id mask, which every window it makes shares.
class OwedFetch {
public:
    OwedFetch() = default;
    OwedFetch(quint32 targetWindow, quint32 resourceIdMask, QString text);

    // Whether a fetch asked for by `requestorWindow` is the owed one.
    bool isOwedTo(quint32 requestorWindow) const;
    // The owed text, handed out once: the debt is paid.
    QString pay();

private:
    quint32 m_client = 0;
    quint32 m_resourceIdMask = 0;
    std::optional<QString> m_text;
};

} // namespace Platform
