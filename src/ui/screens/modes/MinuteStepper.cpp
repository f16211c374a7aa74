/*
 * Steps a minute value down or up with two buttons. Both go through step, which asks
 * ModeDraftRules for the next value, and refresh then redraws the text and the buttons from
 * m_value. The label function passed in supplies the wording.
 */
#include "ui/screens/modes/MinuteStepper.h"

#include "ui/design/QuorvelButton.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QHBoxLayout>
#include <QKeyEvent>

namespace Quorvel {

MinuteStepper::MinuteStepper(const ModeDraftRules::MinuteRange &range, Label label, QWidget *parent)
    : QWidget(parent)
    , m_range(range)
    , m_label(std::move(label))
    , m_text(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Normal), TokenLabel::Colour::primary))
    , m_down(new QuorvelButton(QStringLiteral("−"), QuorvelButton::Kind::secondary))
    , m_up(new QuorvelButton(QStringLiteral("+"), QuorvelButton::Kind::secondary))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_text);
    row->addStretch(1);
    row->addWidget(m_down);
    row->addWidget(m_up);
    for (QuorvelButton *button : { m_down, m_up }) {
        button->setFocusPolicy(Qt::StrongFocus);
        button->setFixedWidth(40);
    }
    connect(m_down, &QAbstractButton::clicked, this, [this] { step(false); });
    connect(m_up, &QAbstractButton::clicked, this, [this] { step(true); });
    refresh();
}

// Takes the value as given, without fitting it to the range, and does not emit stepped, so an
// owner can set it from its own data without an echo.
void MinuteStepper::setValue(qint64 value)
{
    m_value = value;
    refresh();
}

QString MinuteStepper::text() const
{
    return m_text->text();
}

void MinuteStepper::step(bool up)
{
    const qint64 next
        = up ? ModeDraftRules::steppedUp(m_value, m_range) : ModeDraftRules::steppedDown(m_value, m_range);
    // When the rules return the same value, nothing is redrawn or announced.
    if (next == m_value)
        return;
    m_value = next;
    refresh();
    emit stepped(m_value);
}

void MinuteStepper::refresh()
{
    const QString text = m_label(m_value);
    m_text->setText(text);
    // The bare signs say little to a screen reader, so each name includes the current text and
    // must be renewed with it.
    m_down->setAccessibleName(QStringLiteral("Уменьшить: ") + text);
    m_up->setAccessibleName(QStringLiteral("Увеличить: ") + text);
    m_down->setEnabled(ModeDraftRules::canStepDown(m_value, m_range));
    m_up->setEnabled(ModeDraftRules::canStepUp(m_value, m_range));
}

} // namespace Quorvel
