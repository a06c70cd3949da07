#pragma once

#include "UI/Palette.h"
#include "UI/SettingsTab.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class LocalizationManager;

// One tab of the settings page's tab bar: its symbol over its name, in `ink` with a `field`
// rounded fill and a `line` outline when selected, in `muted` otherwise. The General tab can
// carry a warning badge on its symbol's corner.
class SettingsTabButton final : public QAbstractButton
{
    Q_OBJECT

public:
    SettingsTabButton(SettingsTab tab, const LocalizationManager &loc, std::function<Palette()> palette,
                      QWidget *parent = nullptr);

    SettingsTab tab() const { return m_tab; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setBadge(bool shown);
    bool hasBadge() const { return m_badge; }

    void retranslate();

    static QString symbol(SettingsTab tab);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SettingsTab m_tab;
    const LocalizationManager &m_loc;
    std::function<Palette()> m_palette;
    bool m_selected = false;
    bool m_badge = false;
};

// The row of the five tabs, centred, 4 apart, 8 above and below.
class SettingsTabBar final : public QWidget
{
    Q_OBJECT

public:
    SettingsTabBar(const LocalizationManager &loc, std::function<Palette()> palette, QWidget *parent = nullptr);

    void setCurrent(SettingsTab tab);
    void setGeneralBadge(bool shown);
    SettingsTabButton *button(SettingsTab tab) const;
    // The names again, after a language change.
    void retranslate();

Q_SIGNALS:
    void tabPressed(SettingsTab tab);

private:
    QList<SettingsTabButton *> m_buttons;
};
