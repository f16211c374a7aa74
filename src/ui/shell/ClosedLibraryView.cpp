/*
 * Draws a card with the store's explanation and a retry button, next to an empty painted sidebar.
 * What the card says comes from AppStore through refresh(), which runs once in the constructor and
 * again at every libraryClosedChanged. A click, or Return while the button has the focus, calls
 * reopenLibrary(); the view keeps no result of its own and waits for the store's next signal.
 */
#include "ui/shell/ClosedLibraryView.h"

#include "ui/shell/ShellMetrics.h"
#include "ui/shell/SidebarWordmark.h"

#include "core/AppStore.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {
constexpr int cardWidth = 460;
} // namespace

ClosedLibraryView::ClosedLibraryView(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_text(new TokenLabel(QString(), QuorvelType::sans(17, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Normal), TokenLabel::Colour::secondary))
    , m_retry(new QuorvelButton(QStringLiteral("Повторить"), QuorvelButton::Kind::primary))
{
    auto *card = new SurfaceCard(24);
    m_card = card;
    m_text->setWordWrap(true);
    m_detail->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QVBoxLayout *content = card->contentLayout();
    content->setSpacing(12);
    content->addWidget(new SymbolGlyph(QStringLiteral("key"), 22, &QuorvelPalette::textPrimary), 0, Qt::AlignLeft);
    content->addWidget(m_text);
    content->addWidget(m_detail);
    content->addSpacing(4);
    content->addWidget(m_retry, 0, Qt::AlignLeft);

    // The card stands centred in the content area, beside the empty sidebar.
    auto *row = new QHBoxLayout(this);
    // The left margin skips the sidebar and the one-pixel divider that paintEvent draws, then adds
    // the same 36 as the other sides.
    row->setContentsMargins(ShellMetrics::sidebarWidth + 1 + 36, 36, 36, 36);
    row->addStretch(1);
    auto *column = new QVBoxLayout;
    column->addStretch(1);
    column->addWidget(card);
    column->addStretch(1);
    // At 100 to 1 the card takes nearly all of a narrow window; once it reaches its maximum of
    // 460, the side stretches share the rest and centre it.
    row->addLayout(column, 100);
    row->addStretch(1);
    card->setMaximumWidth(cardWidth);

    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_store.reopenLibrary(); });
    connect(&m_store, &AppStore::libraryClosedChanged, this, &ClosedLibraryView::refresh);
    // Needed after the layouts have given the labels a parent: setVisible(true) on a parentless
    // label would open it as a separate window.
    refresh();
}

void ClosedLibraryView::refresh()
{
    m_text->setText(m_store.closedLibraryText());
    m_detail->setText(m_store.closedLibraryDetail());
    m_detail->setVisible(!m_store.closedLibraryDetail().isEmpty());
    // One reading at a time: the keyring may be showing its prompt for this one.
    m_retry->setEnabled(!m_store.isReopeningLibrary());
    setAccessibleName(m_text->text());
}

void ClosedLibraryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Return retries at once; the ring shows once the keyboard moves the focus.
    if (!focusWidget())
        m_retry->setFocus(Qt::OtherFocusReason);
}

void ClosedLibraryView::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // While a reopening runs the button is disabled, so Return falls through to QWidget.
    if (isReturn && m_retry->hasFocus() && m_retry->isEnabled()) {
        m_retry->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ClosedLibraryView::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.backgroundPrimary);
    // The sidebar, with the wordmark and nothing to choose.
    paintSidebarWordmark(painter, font(), height(), tokens.backgroundSecondary, tokens.textPrimary);
    painter.fillRect(QRectF(ShellMetrics::sidebarWidth, 0, 1, height()), tokens.borderPrimary);
}

} // namespace Quorvel
