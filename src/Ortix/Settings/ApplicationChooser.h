#pragma once

#include "Settings/DesktopEntries.h"

#include <QDialog>

class LocalizationManager;
class QListWidget;
class QPushButton;

namespace Platform {
class FrontApplicationService;
}

// The chooser of applications to exclude: the windows open now (by their WM_CLASS class) and the
// installed applications (by their desktop entries), several at once. What it hands back is each
// chosen application's identifier, the value the engine compares with the front window's class.
class ApplicationChooser final : public QDialog
{
    Q_OBJECT

public:
    ApplicationChooser(const LocalizationManager &loc, const QStringList &openWindowClasses,
                       const QList<DesktopEntries::Entry> &installed, QWidget *parent = nullptr);

    // The identifiers of the chosen rows, in list order, each once.
    QStringList chosen() const;
    QListWidget *list() const { return m_list; }

    // Runs the chooser window-modally over `parent`; empty when cancelled.
    static QStringList choose(QWidget *parent, const LocalizationManager &loc,
                              const Platform::FrontApplicationService *windows);

private:
    QListWidget *m_list;
    QPushButton *m_add;
};
