#include "Settings/LoadFailureView.h"

#include "Localization/LocalizationManager.h"
#include "Panels/SemanticStyle.h"
#include "Settings/SettingsFrame.h"
#include "UI/ApplicationAppearance.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QColor LoadFailureView::warningOrange()
{
    const ApplicationAppearance *look = ApplicationAppearance::instance();
    return look && look->isDark() ? QColor(0xff, 0x9f, 0x0a) : QColor(0xc9, 0x6a, 0x00);
}

LoadFailureView::LoadFailureView(Store &store, const LocalizationManager &loc, const Store::LoadFailure &failure,
                                 SettingsView::Prompts &prompts, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_loc(loc)
    , m_failure(failure)
    , m_prompts(prompts)
{
    setObjectName(QStringLiteral("loadFailureView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(8);
    column->addWidget(SettingsFrame::label(QStringLiteral("exclamationmark.triangle.fill"),
                                           loc.localized(QStringLiteral("loadFailure.title")), warningOrange(),
                                           TextStyle::body, this));
    const QColor secondary = SemanticStyle::secondaryLabel(this);
    QLabel *subtitle = SettingsFrame::text(loc.localized(QStringLiteral("loadFailure.subtitle")), TextStyle::subheadline,
                                           this, true);
    SettingsFrame::tint(subtitle, secondary);
    column->addWidget(subtitle);
    auto *message = new QLabel(failure.message, this);
    message->setObjectName(QStringLiteral("loadFailureMessage"));
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setFont(SemanticStyle::monospaced(TextStyle::subheadline));
    message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    SettingsFrame::tint(message, secondary);
    column->addWidget(message);
    if (failure.backupURL) {
        QLabel *backup = SettingsFrame::text(
            loc.localized(QStringLiteral("loadFailure.backup"), {QFileInfo(*failure.backupURL).fileName()}),
            TextStyle::subheadline, this, true);
        backup->setObjectName(QStringLiteral("loadFailureBackup"));
        SettingsFrame::tint(backup, secondary);
        column->addWidget(backup);
    }
    auto *buttons = new QHBoxLayout;
    const std::pair<const char *, void (LoadFailureView::*)()> actions[] = {
        {"loadFailure.showFile", &LoadFailureView::showFile},
        {"loadFailure.tryAgain", &LoadFailureView::tryAgain},
        {"loadFailure.startFresh", &LoadFailureView::confirmStartFresh},
    };
    for (const auto &[key, action] : actions) {
        const QString name = QString::fromLatin1(key);
        QPushButton *button = SettingsFrame::button(name, loc.localized(name), this);
        connect(button, &QPushButton::clicked, this, action);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
}

void LoadFailureView::showFile()
{
    m_prompts.reveal(m_failure.backupURL.value_or(m_failure.originalURL));
}

void LoadFailureView::tryAgain()
{
    if (!m_store.retryLoadingStore())
        m_prompts.beep();
}

void LoadFailureView::confirmStartFresh()
{
    const QString body = m_failure.backupURL
                             ? m_loc.localized(QStringLiteral("loadFailure.confirmWithBackup"), {*m_failure.backupURL})
                             : m_loc.localized(QStringLiteral("loadFailure.confirmNoBackup"));
    if (m_prompts.confirm(this, m_loc.localized(QStringLiteral("loadFailure.confirmTitle")), body,
                          m_loc.localized(QStringLiteral("loadFailure.confirmButton")),
                          m_loc.localized(QStringLiteral("common.cancel"))))
        m_store.startFreshDiscardingUnreadableStore();
}
