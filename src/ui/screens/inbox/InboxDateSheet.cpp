/*
 * Builds a window-modal dialog around its own copy of one tab and a date-time editor, and reports
 * the choice by signal instead of changing the inbox itself. The postpone button and the Return
 * key both end in postpone(), which emits the tab with the chosen date and then accepts. The
 * cancel button ends in reject(), which emits no request. Dates are shown in local time inside the
 * editor and leave it in UTC.
 */
#include "ui/screens/inbox/InboxDateSheet.h"

#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/SheetKeys.h"
#include "ui/screens/inbox/InboxLists.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

InboxDateSheet::InboxDateSheet(const BrowserTab &tab, const QDateTime &initial, const QDateTime &now, QWidget *parent)
    : QDialog(parent)
    , m_tab(tab)
    , m_edit(new QDateTimeEdit)
    , m_cancel(new QuorvelButton(QStringLiteral("Отмена"), QuorvelButton::Kind::quiet))
    , m_postpone(new QuorvelButton(QStringLiteral("Отложить"), QuorvelButton::Kind::primary))
{
    setWindowTitle(QStringLiteral("Когда вернуть вкладку?"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(sheetWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(20);
    column->addWidget(new TokenLabel(
        QStringLiteral("Когда вернуть вкладку?"), QuorvelType::sans(28, QFont::Medium), TokenLabel::Colour::primary));

    // The title as the user's browser gave it, on at most two lines.
    auto *title = new TokenLabel(tab.title, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::secondary);
    title->setWordWrap(true);
    title->setMaximumHeight(2 * QFontMetrics(title->font()).lineSpacing());
    title->setFixedWidth(sheetWidth - 2 * 28);
    // Top alignment keeps the start of an overlong title in view when the height cap cuts it off.
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(title);

    const QLocale locale = QLocale::system();
    m_edit->setCalendarPopup(true);
    m_edit->setMinimumHeight(30);
    m_edit->setDisplayFormat(
        locale.dateFormat(QLocale::ShortFormat) + QStringLiteral(" ") + InboxLists::hourMinutePattern(locale));
    // An initial date below this minimum is raised to it: opened at 10:00 with an initial date of
    // 10:00, the field shows 10:01.
    m_edit->setMinimumDateTime(now.addSecs(60).toLocalTime());
    m_edit->setDateTime(initial.toLocalTime());
    auto *label = new QLabel(QStringLiteral("Дата и время"));
    label->setTextFormat(Qt::PlainText);
    label->setFont(QuorvelType::sans(13, QFont::Normal));
    label->setBuddy(m_edit);
    auto *picker = new QHBoxLayout;
    picker->setSpacing(12);
    picker->addWidget(label);
    picker->addWidget(m_edit, 1);
    column->addLayout(picker);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_postpone);
    column->addLayout(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_postpone, &QAbstractButton::clicked, this, &InboxDateSheet::postpone);
    m_edit->setFocus();
    adjustSize();
}

QDateTime InboxDateSheet::chosenDate() const
{
    // The editor holds local time; the conversion keeps the moment and changes only how it is
    // expressed.
    return m_edit->dateTime().toUTC();
}

void InboxDateSheet::keyPressEvent(QKeyEvent *event)
{
    // Return postpones, also from the date field, unless a push button has the focus.
    if (SheetKeys::handleReturn(*this, event, [this] { postpone(); })) {
        // Stopping here keeps QDialog from handling the same Return a second time. Other keys go
        // on to QDialog, whose Escape handling rejects the sheet.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void InboxDateSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
}

bool InboxDateSheet::event(QEvent *event)
{
    // paintEvent() reads the palette afresh, so a repaint is enough to follow a new look. The
    // event still goes to QDialog, which needs it too.
    if (Theme::isLookChange(event))
        update();
    return QDialog::event(event);
}

void InboxDateSheet::postpone()
{
    // The request goes out first, so a directly connected receiver has handled it before the
    // dialog closes.
    emit postponeRequested(m_tab, chosenDate());
    accept();
}

} // namespace Quorvel
