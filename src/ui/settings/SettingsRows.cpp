/*
 * Builds the rows and groups that the settings sections are made of, out of Qt layouts and the
 * design widgets. A row is a SettingTitle that takes the stretch, followed by a switch, a badge or
 * a control of the caller's at a fixed gap; a SettingsGroup stacks rows inside a card under a
 * heading. Widgets are created without a parent and get one when a layout that belongs to a widget
 * takes them, so a row has no owner until it is added somewhere. The group alone listens for look
 * changes and recomputes its two spacings from the density.
 */
#include "ui/settings/SettingsRows.h"

#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// Both spacings are values before scaling: applyDensity multiplies them by the density factor,
// while cardPadding goes to the card as it stands.
constexpr int rowSpacing = 20;
constexpr int titleSpacing = 14;
constexpr qreal cardPadding = 24;
// Between a row's label and the control beside it.
constexpr int controlGap = 16;

} // namespace

SettingTitle::SettingTitle(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_title(new TokenLabel(title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::hierarchicalSecondary))
{
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_detail);
    // Minimum makes the hinted height a floor, so a crowded column cannot squeeze the wrapped
    // lines, though the title may still grow.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QString SettingTitle::title() const
{
    return m_title->text();
}

QString SettingTitle::detail() const
{
    return m_detail->text();
}

void SettingTitle::setDetail(const QString &detail)
{
    m_detail->setText(detail);
}

SettingToggle::SettingToggle(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_label(new SettingTitle(title, detail))
    , m_toggle(new QuorvelSwitch(title))
{
    // Taken once from the constructor's text: a later setDetail on label() changes the visible
    // line but not this description.
    m_toggle->setAccessibleDescription(detail);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(controlGap);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_toggle, 0, Qt::AlignVCenter);
}

SettingInvariant::SettingInvariant(const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
    , m_label(new SettingTitle(title, detail))
{
    // The glyph and the text sit in a widget of their own so that the row places and centres them
    // as one item.
    auto *badge = new QWidget;
    auto *badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->setSpacing(5);
    badgeLayout->addWidget(new SymbolGlyph(QStringLiteral("checkmark.seal.fill"), 12, &QuorvelPalette::textSecondary));
    auto *text = new TokenLabel(badgeText(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary);
    badgeLayout->addWidget(text);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(controlGap);
    layout->addWidget(m_label, 1);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
}

SettingsGroup::SettingsGroup(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_layout(new QVBoxLayout(this))
    , m_card(new SurfaceCard(cardPadding))
    , m_rows(new QVBoxLayout)
{
    // Only the heading is upper-cased; title() and the accessible name keep the text as it was
    // given.
    auto *heading
        = new TokenLabel(title.toUpper(), QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary);
    heading->setTracking(0.8);
    heading->setWordWrap(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(heading);
    m_layout->addWidget(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    // Until this call m_rows belongs to no widget, so a row added earlier would not get a parent
    // at once.
    m_card->contentLayout()->addLayout(m_rows);
    setAccessibleName(title);
    // Both layouts must exist by now. This sets the first spacing; later changes arrive through
    // event().
    applyDensity();
}

// Appends below the rows already there; the row becomes a child of the widget that holds m_rows
// and is deleted with it.
void SettingsGroup::addRow(QWidget *row)
{
    m_rows->addWidget(row);
}

void SettingsGroup::addRow(QLayout *row)
{
    m_rows->addLayout(row);
}

// Scales from the constants each time, not from the current spacing, so repeated calls do not add
// up. A factor of 0.75 would give 11 under the heading (10.5 rounded) and 15 between rows.
void SettingsGroup::applyDensity()
{
    const qreal factor = paddingFactor(Theme::densityFor(this));
    m_layout->setSpacing(qRound(titleSpacing * factor));
    m_rows->setSpacing(qRound(rowSpacing * factor));
}

bool SettingsGroup::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        applyDensity();
    // The base class still gets the event, so the look change is handled here without being
    // consumed.
    return QWidget::event(event);
}

// The returned row has no parent yet and owns both label and control, so the caller has to add it
// to a layout or group. Negative widths count like 0.
QWidget *controlRow(SettingTitle *label, QWidget *control, int controlWidth)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(controlGap);
    layout->addWidget(label, 1);
    if (controlWidth > 0)
        control->setFixedWidth(controlWidth);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    return row;
}

} // namespace Quorvel
