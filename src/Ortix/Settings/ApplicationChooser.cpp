#include "Settings/ApplicationChooser.h"

#include "Localization/LocalizationManager.h"
#include "Platform/FrontApplicationService.h"
#include "Settings/SettingsFrame.h"
#include "UI/DialogLook.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int identifierRole = Qt::UserRole + 1;

QListWidgetItem *heading(const QString &text)
{
    auto *item = new QListWidgetItem(text);
    item->setFlags(Qt::NoItemFlags);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    return item;
}

QIcon iconOf(const QString &name)
{
    if (name.isEmpty())
        return {};
    if (QFileInfo(name).isAbsolute())
        return QIcon(name);
    return QIcon::fromTheme(name);
}

} // namespace

ApplicationChooser::ApplicationChooser(const LocalizationManager &loc, const QStringList &openWindowClasses,
                                       const QList<DesktopEntries::Entry> &installed, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("applicationChooser"));
    auto *column = new QVBoxLayout(this);
    // What is chosen is said in the body: the title bar names the program, as on every dialog.
    QLabel *title = SettingsFrame::text(loc.localized(QStringLiteral("settings.excluded.chooser.title")),
                                        TextStyle::headline, this, true);
    title->setObjectName(QStringLiteral("title"));
    column->addWidget(title);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("applications"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(20, 20));
    m_list->setMinimumSize(380, 360);
    if (!openWindowClasses.isEmpty()) {
        m_list->addItem(heading(loc.localized(QStringLiteral("settings.excluded.chooser.windows"))));
        for (const QString &windowClass : openWindowClasses) {
            auto *item = new QListWidgetItem(DesktopEntries::displayName(windowClass, installed) == windowClass
                                                 ? windowClass
                                                 : DesktopEntries::displayName(windowClass, installed)
                                                       + QStringLiteral(" (") + windowClass + u')');
            item->setData(identifierRole, windowClass);
            m_list->addItem(item);
        }
    }
    m_list->addItem(heading(loc.localized(QStringLiteral("settings.excluded.chooser.installed"))));
    for (const DesktopEntries::Entry &entry : installed) {
        auto *item = new QListWidgetItem(iconOf(entry.icon), entry.name);
        item->setData(identifierRole, entry.identifier);
        item->setToolTip(entry.identifier);
        m_list->addItem(item);
    }
    column->addWidget(m_list, 1);

    auto *buttons = new QDialogButtonBox(this);
    m_add = buttons->addButton(loc.localized(QStringLiteral("settings.excluded.chooser.choose")),
                               QDialogButtonBox::AcceptRole);
    m_add->setObjectName(QStringLiteral("choose"));
    m_add->setEnabled(false);
    QPushButton *cancel = buttons->addButton(loc.localized(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { m_add->setEnabled(!chosen().isEmpty()); });
    // A double click or Return on a chosen row is the same as the button.
    const auto acceptChosen = [this] {
        if (!chosen().isEmpty())
            accept();
    };
    connect(m_list, &QListWidget::itemDoubleClicked, this, acceptChosen);
    connect(m_list, &QListWidget::itemActivated, this, acceptChosen);
    // The keyboard starts on the first application: Space chooses it, Return confirms.
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->flags() & Qt::ItemIsSelectable) {
            m_list->setCurrentRow(row, QItemSelectionModel::NoUpdate);
            break;
        }
    }
    m_list->setFocus();
    column->addWidget(buttons);
    DialogLook::dress(this);
}

QStringList ApplicationChooser::chosen() const
{
    QStringList identifiers;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        const QString identifier = item->data(identifierRole).toString();
        if (item->isSelected() && !identifier.isEmpty() && !identifiers.contains(identifier))
            identifiers.append(identifier);
    }
    return identifiers;
}

QStringList ApplicationChooser::choose(QWidget *parent, const LocalizationManager &loc,
                                       const Platform::FrontApplicationService *windows)
{
    QStringList classes = windows ? windows->openWindowClasses() : QStringList();
    // The program's own windows are never the place a trigger is typed into by mistake.
    classes.removeIf([](const QString &windowClass) {
        return windowClass.compare(QStringLiteral("ortix"), Qt::CaseInsensitive) == 0;
    });
    ApplicationChooser chooser(loc, classes, DesktopEntries::installed(), parent);
    chooser.setWindowModality(Qt::WindowModal);
    if (chooser.exec() != QDialog::Accepted)
        return {};
    return chooser.chosen();
}
