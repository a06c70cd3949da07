#pragma once

#include "UI/PaletteID.h"

#include <QAbstractButton>

class LocalizationManager;

// One palette's preview card on the Appearance tab: a miniature window drawn in that palette's
// own colours (a sidebar with three bars, the sample trigger, two text lines and a switch), the
// palette's name and description. The selected card has a strong ring and a check mark; the
// others a faint ring. A click anywhere on the card chooses it (the section attaches the action).
class PaletteCard final : public QAbstractButton
{
    Q_OBJECT

public:
    PaletteCard(PaletteID id, bool selected, const QString &prefix, const LocalizationManager &loc,
                QWidget *parent = nullptr);

    PaletteID id() const { return m_id; }
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // Where the miniature is drawn, in the card's coordinates.
    QRect miniatureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString name() const;
    QString description() const;
    int heightForLines(qsizetype lines) const;

    PaletteID m_id;
    bool m_selected;
    QString m_prefix;
    const LocalizationManager &m_loc;
};
