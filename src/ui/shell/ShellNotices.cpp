/*
 * Draws the notices of the shell: a short message, two cards that ask for an answer, and an error
 * banner. The cards and the banner take their texts from the store when refresh() is called, and
 * their buttons only call the store, so their texts stay as they are until the next refresh(). The
 * message gets its text through setText(), while ToastTimers watches the store on its own and
 * dismisses a message when its time is up. Placing the widgets is left to their owner, who can ask
 * sizeWithin() for the size of a message.
 */
#include "ui/shell/ShellNotices.h"

#include "ui/design/SymbolGlyph.h"

#include "ui/shell/ShellMetrics.h"

#include "core/AppStore.h"
#include "model/BoundedText.h"
#include "model/RussianText.h"
#include "platform/Clock.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

// A borderless symbol button.
class PlainSymbolButton : public QAbstractButton {
public:
    // The button shows a symbol and no text, so label serves as both its accessible name and its
    // tooltip.
    PlainSymbolButton(const QString &name, const QString &label, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_name(name)
    {
        setAccessibleName(label);
        setToolTip(label);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The plate is the only sign of keyboard focus this button draws; it marks a press as
        // well.
        if (hasFocus() || isDown())
            painter.fillPath(ContinuousShape::roundedRect(rect(), 6), tokens.backgroundTertiary);
        SymbolImages::paint(painter, rect(), m_name, 13, QFont::Normal, tokens.textSecondary);
    }

private:
    QString m_name;
};

// The widget owns the effect and holds one at a time: setting another deletes the one before.
// Opacity runs from 0 to 1.
void addShadow(QWidget *widget, qreal opacity, qreal radius, qreal down)
{
    auto *shadow = new QGraphicsDropShadowEffect(widget);
    QColor shade(Qt::black);
    shade.setAlphaF(float(opacity));
    shadow->setColor(shade);
    shadow->setBlurRadius(radius);
    shadow->setOffset(0, down);
    widget->setGraphicsEffect(shadow);
}

void paintCard(QWidget *widget, qreal radius)
{
    const QuorvelPalette &tokens = Theme::paletteFor(widget);
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = widget->rect();
    // The fill goes first and the edge over it, both with the same outline radius so that they
    // follow one curve: a card of radius 14 passes 14.5 to each.
    painter.fillPath(Outline::rounded(radius + 0.5).path(bounds, 0.5), tokens.backgroundPrimary);
    paintCardEdge(painter, bounds, Outline::rounded(radius + 0.5), tokens.borderStrong);
}

} // namespace

ToastView::ToastView(QWidget *parent)
    : QWidget(parent)
    , m_label(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::inverse))
{
    auto *row = new QHBoxLayout(this);
    // The margins add up to 32 across and 20 down. sizeHint() and sizeWithin() count on these
    // sums, so all three must change together.
    row->setContentsMargins(16, 10, 16, 10);
    row->addWidget(m_label);
    m_label->setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// adjustSize() works from sizeHint(), so the message first takes its one-line size; a narrower
// place needs sizeWithin().
void ToastView::setText(const QString &text)
{
    m_label->setText(text);
    setAccessibleName(m_label->text());
    adjustSize();
}

QString ToastView::text() const
{
    return m_label->text();
}

QSize ToastView::sizeHint() const
{
    // Measured as the label lays its text out, overhang of the glyphs included: the advance alone is
    // a pixel or two short, and the label then breaks the line inside a one-line capsule.
    const QFontMetrics metrics(m_label->font());
    // The rectangle is practically boundless, so a long text is not wrapped for lack of width
    // while it is measured.
    const QRect line = metrics.boundingRect(
        QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft | Qt::TextWordWrap, m_label->text());
    // With an advance of 200 and a measured line of 203 the label gets 203, which makes the whole
    // message 235 wide.
    const int width = std::max(metrics.horizontalAdvance(m_label->text()) + 1, line.width());
    return QSize(width, metrics.height()) + QSize(32, 20);
}

QSize ToastView::sizeWithin(int width) const
{
    const QSize line = sizeHint();
    if (line.width() <= width)
        return line;
    // A message that needs 500 where 400 is allowed leaves the label 368 between the margins; the
    // height is what the text takes at 368, plus 20.
    return QSize(width, m_label->heightForWidth(width - 32) + 20);
}

void ToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A capsule on one line; on more, the same round ends on a taller card.
    const qreal radius = sizeHint().height() / 2.0;
    // With a line height of 16 the hint is 36 high and the radius 18; a second line makes it about
    // 52 high and the radius stays 18. The minimum keeps the radius within half the height should
    // the widget be shorter than its hint.
    painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), std::min(radius, height() / 2.0)),
        Theme::paletteFor(this).backgroundInverse);
}

ToastTimers::ToastTimers(AppStore &store, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_clock(clock)
{
    connect(&m_store, &AppStore::toastChanged, this, &ToastTimers::follow);
    // A message may already stand in the store before the signal is connected.
    follow();
}

ToastTimers::~ToastTimers() = default;

// Timers are kept by text, so several messages can run out side by side. A text that is still
// being timed is not started afresh when it comes up again, and one replaced by another keeps its
// time running.
void ToastTimers::follow()
{
    const QString text = m_store.toast();
    if (text.isEmpty() || m_timers.contains(text))
        return;
    m_timers.insert(text, m_clock.singleShot(std::chrono::milliseconds(ShellMetrics::toastMilliseconds), [this, text] {
        // The handle goes last: this callback runs inside it.
        const std::shared_ptr<ClockTimer> finished = m_timers.take(text);
        // The entry has already left m_timers, so if the same text is set again during or after
        // the dismissal, follow() can time it anew.
        m_store.dismissToast(text);
    }));
}

AutomationCard::AutomationCard(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_title(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_skip(new QuorvelButton(QStringLiteral("Пропустить"), QuorvelButton::Kind::secondary))
    , m_run(new QuorvelButton(QStringLiteral("Выполнить"), QuorvelButton::Kind::primary))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    row->addWidget(new SymbolGlyph(QStringLiteral("bolt.fill"), 15, &QuorvelPalette::textPrimary));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addWidget(m_skip);
    row->addWidget(m_run);
    addShadow(this, 0.18, 24, 10);

    connect(m_skip, &QAbstractButton::clicked, this, [this] { m_store.dismissPendingAutomation(); });
    connect(m_run, &QAbstractButton::clicked, this, [this] { m_store.approvePendingAutomation(); });
}

QString AutomationCard::title() const
{
    return m_title->text();
}

// Without a pending rule both texts are emptied, so no earlier rule's words remain on the card.
void AutomationCard::refresh()
{
    const auto &rule = m_store.pendingAutomation();
    m_title->setText(rule ? rule->title : QString());
    m_detail->setText(rule ? rule->detail : QString());
}

void AutomationCard::paintEvent(QPaintEvent *)
{
    paintCard(this, 14);
}

AddressOfferCard::AddressOfferCard(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_title(new TokenLabel(QString(), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary))
    , m_detail(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
    , m_keep(new QuorvelButton(QStringLiteral("Оставить прежние"), QuorvelButton::Kind::secondary))
    , m_accept(new QuorvelButton(QStringLiteral("Сохранить новые"), QuorvelButton::Kind::primary))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(14);
    // Aligned to the top, the glyph stays beside the title while the column grows with the listed
    // addresses.
    row->addWidget(new SymbolGlyph(QStringLiteral("link"), 15, &QuorvelPalette::textPrimary), 0, Qt::AlignTop);
    // The addresses take the card's width; the answers go below them.
    auto *column = new QVBoxLayout;
    column->setSpacing(3);
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);
    column->addWidget(m_title);
    column->addWidget(m_detail);
    auto *answers = new QHBoxLayout;
    answers->setContentsMargins(0, 9, 0, 0);
    answers->setSpacing(10);
    answers->addStretch(1);
    answers->addWidget(m_keep);
    answers->addWidget(m_accept);
    column->addLayout(answers);
    row->addLayout(column, 1);
    addShadow(this, 0.18, 24, 10);

    connect(m_keep, &QAbstractButton::clicked, this, [this] { m_store.dismissAddressOffer(); });
    connect(m_accept, &QAbstractButton::clicked, this, [this] { m_store.acceptAddressOffer(); });
}

QString AddressOfferCard::title() const
{
    return m_title->text();
}

QString AddressOfferCard::detail() const
{
    return m_detail->text();
}

void AddressOfferCard::refresh()
{
    const std::optional<AddressOffer> &offer = m_store.addressOffer();
    if (!offer) {
        m_title->setText(QString());
        m_detail->setText(QString());
        return;
    }
    const qsizetype count = offer->tabs.size();
    m_title->setText(count == 1 ? QStringLiteral("Страница открылась по другому адресу")
                                : QStringLiteral("Страницы открылись по другим адресам: ") + RussianText::tabs(count));
    QStringList lines;
    // first() must not be asked for more than the list holds, hence the minimum. Tabs beyond
    // listedTabs are only counted: two over the limit add a single line that speaks of 2 more.
    for (const AddressOffer::Tab &tab : offer->tabs.first(std::min<qsizetype>(count, listedTabs))) {
        lines.append(boundedText(tab.storedURL, shownAddressLength) + QStringLiteral(" → ")
            + boundedText(tab.shownURL, shownAddressLength));
    }
    if (count > listedTabs)
        lines.append(QStringLiteral("и ещё ") + RussianText::tabs(count - listedTabs));
    lines.append(QStringLiteral("В режиме остались прежние адреса."));
    // A line break the label's own layout keeps as well (it sets long runs itself).
    m_detail->setText(lines.join(QChar::LineSeparator));
    setAccessibleName(m_title->text());
    // The texts sit in a layout inside the card's: it keeps its old measure until told, and the
    // shell sizes the card before the layouts would next be activated.
    for (QLayout *each : findChildren<QLayout *>())
        each->invalidate();
}

void AddressOfferCard::paintEvent(QPaintEvent *)
{
    paintCard(this, 14);
}

ErrorBanner::ErrorBanner(AppStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_text(new TokenLabel(QString(), QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::primary))
    , m_retry(new QuorvelButton(QStringLiteral("Повторить"), QuorvelButton::Kind::primary))
    , m_close(new PlainSymbolButton(QStringLiteral("xmark"), QStringLiteral("Закрыть сообщение об ошибке")))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    row->addWidget(new SymbolGlyph(QStringLiteral("exclamationmark.triangle.fill"), 14, &QuorvelPalette::textPrimary),
        0, Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(10);
    texts->addWidget(m_text);
    texts->addWidget(m_retry, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
    // Hidden until refresh() learns from the store that a retry is on offer.
    m_retry->hide();
    addShadow(this, 0.16, 18, 7);
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_store.dismissLastError(); });
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_store.retrySaving(); });
}

// A key arrives here when the focused child leaves it unhandled. Return or Enter then presses the
// retry button, but only while that button is visible and has the focus; other keys take QWidget's
// usual way.
void ErrorBanner::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && m_retry->hasFocus() && m_retry->isVisible()) {
        m_retry->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// An error that offers a retry is left standing; any other is dismissed.
void ErrorBanner::moveOn(AppStore &store)
{
    if (!store.lastErrorOffersRetry())
        store.dismissLastError();
}

// Tells whether the message may show beside the banner, and remembers in m_saidByBanner a message
// the banner has already given. With toast and error both "A" it returns false; once the error is
// dismissed, "A" is still held back, so the same words do not appear a second time. A different
// toast, or an empty one, clears the memory. The answer therefore depends on earlier calls: if it
// is not asked while toast and error agree, nothing is remembered.
bool ErrorBanner::letsToastShow()
{
    const QString &toast = m_store.toast();
    if (toast != m_saidByBanner)
        m_saidByBanner.clear();
    if (!toast.isEmpty() && toast == m_store.lastError())
        m_saidByBanner = toast;
    return !toast.isEmpty() && m_saidByBanner.isEmpty();
}

QLabel *ErrorBanner::textLabel() const
{
    return m_text;
}

// Sets the texts and the retry button only; whether the banner itself is visible is not decided
// here.
void ErrorBanner::refresh()
{
    m_text->setText(m_store.lastError());
    m_retry->setVisible(m_store.lastErrorOffersRetry());
    setAccessibleName(m_text->text());
}

void ErrorBanner::paintEvent(QPaintEvent *)
{
    paintCard(this, 12);
}

} // namespace Quorvel
