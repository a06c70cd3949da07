#include "UI/InkToggle.h"

#include "UI/InkSwitch.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int spacing = 10;
constexpr int minimumGap = 12;

} // namespace

InkToggle::InkToggle(const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(text, this))
    , m_switch(new InkSwitch(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(minimumGap, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_switch, 0, Qt::AlignVCenter);

    m_switch->setText(text);
    m_switch->setAccessibleName(text);
    connect(m_switch, &InkSwitch::toggled, this, &InkToggle::toggled);
}

QString InkToggle::text() const
{
    return m_label->text();
}

void InkToggle::setText(const QString &text)
{
    m_label->setText(text);
    m_switch->setText(text);
    m_switch->setAccessibleName(text);
}

bool InkToggle::isChecked() const
{
    return m_switch->isChecked();
}

void InkToggle::setChecked(bool checked)
{
    m_switch->setChecked(checked);
}
