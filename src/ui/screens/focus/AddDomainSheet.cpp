/*
 * Asks for one domain and turns each way of closing into a signal. The two buttons mark the sheet
 * as answered, emit their signal and then close it; Escape and the window's close button arrive at
 * reject(), which emits dismissed() when no button has answered. The dialog deletes itself once
 * closed, so an opener that keeps a pointer needs a guarded one.
 */
#include "ui/screens/focus/AddDomainSheet.h"

#include "ui/design/QuorvelButton.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/SheetKeys.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace Quorvel {

AddDomainSheet::AddDomainSheet(const QString &text, QWidget *parent)
    : QDialog(parent)
    , m_field(new QLineEdit(text, this))
    , m_cancel(new QuorvelButton(QStringLiteral("Отмена"), QuorvelButton::Kind::secondary, this))
    , m_add(new QuorvelButton(QStringLiteral("Добавить"), QuorvelButton::Kind::primary, this))
{
    setWindowTitle(QStringLiteral("Добавить домен"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(420);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    column->addWidget(new TokenLabel(
        QStringLiteral("Добавить домен"), QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::primary, this));
    m_field->setPlaceholderText(QStringLiteral("example.com"));
    m_field->setFont(QuorvelType::sans(14, QFont::Normal));
    m_field->setMinimumHeight(34);
    column->addWidget(m_field);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);
    setTabOrder(m_field, m_cancel);
    setTabOrder(m_cancel, m_add);

    connect(m_field, &QLineEdit::textEdited, this, &AddDomainSheet::textEdited);
    // The signal goes out before accept(), so a listener can take the text before finished()
    // reports the sheet closed.
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        m_answered = true;
        emit addRequested();
        accept();
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_answered = true;
        emit cancelRequested();
        QDialog::reject();
    });
}

void AddDomainSheet::keyPressEvent(QKeyEvent *event)
{
    // "Добавить" is the sheet's default action, unless a push button has the focus.
    if (SheetKeys::handleReturn(*this, event, [this] { m_add->click(); })) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AddDomainSheet::reject()
{
    // exchange() returns the old flag and sets it: a first unanswered reject() reads false and
    // emits, while a repeated one reads true and just closes.
    if (!std::exchange(m_answered, true))
        emit dismissed();
    QDialog::reject();
}

} // namespace Quorvel
