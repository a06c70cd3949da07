#pragma once

#include "Desktop/FileChooser.h"
#include "Desktop/PortalFileChooser.h"

// The desktop's file chooser through the portal when one runs, Qt's own file dialog otherwise,
// opened large enough that its columns (name, size, type, date) are not cut.
class DesktopFileChooser final : public FileChooser
{
public:
    explicit DesktopFileChooser(const QDBusConnection &bus);

    std::optional<QString> choose(QWidget *parent, const FileRequest &request) override;

    // Qt's dialog alone, for a desktop without a portal.
    static std::optional<QString> chooseInDialog(QWidget *parent, const FileRequest &request);

private:
    PortalFileChooser m_portal;
};
