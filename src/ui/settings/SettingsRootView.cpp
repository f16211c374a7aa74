#include "ui/settings/SettingsRootView.h"

#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsSections.h"

#include "core/AppStore.h"
#include "ui/design/ButtonFeedback.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Painting.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/ShellMetrics.h"
#include "ui/shell/ShellNotices.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace Quorvel {

namespace {

constexpr int listPadding = 8;
constexpr int entryPadding = 12;
constexpr int columnPadding = 32;
constexpr int groupSpacing = 28;
// The message's distance from the window's bottom edge and from the column above it.
constexpr int toastMargin = 20;

// The surface behind the column: the window's primary background.
class PageSurface : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
    }
};

// The section's column: it asks for the full column width and is given less when the window is
// narrower, never more.
class SectionColumn : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override { return QSize(SettingsRootView::columnWidth, QWidget::sizeHint().height()); }
};

// Pickers and sliders take the wheel only once the user has chosen them: a wheel turn that passes
// over one while the column scrolls keeps scrolling instead of changing a setting.
class WheelGuard : public QObject {
public:
    WheelGuard(QScrollArea *scroll, QObject *parent)
        : QObject(parent)
        , m_scroll(scroll)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *control = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Wheel || !control || control->hasFocus())
            return false;
        QCoreApplication::sendEvent(m_scroll->verticalScrollBar(), event);
        return true;
    }

private:
    QScrollArea *m_scroll;
};

// Content built before it joined the window took the look of no theme: it hears of its theme now.
void announceTheme(QWidget *root)
{
    QEvent change(Theme::changeEventType());
    QCoreApplication::sendEvent(root, &change);
    for (QWidget *child : root->findChildren<QWidget *>())
        QCoreApplication::sendEvent(child, &change);
}

} // namespace

SettingsSectionEntry::SettingsSectionEntry(SettingsSection section, QWidget *parent)
    : QAbstractButton(parent)
    , m_section(section)
    , m_feedback(new ButtonFeedback(this, Timing::instant(), ButtonFeedback::none))
{
    setText(title(section));
    setAccessibleName(title(section));
    setCheckable(true);
    setAutoExclusive(true);
    // The list is the one keyboard stop; its arrows move between the entries.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(QuorvelType::sans(13, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QSize SettingsSectionEntry::sizeHint() const
{
    return QSize(SettingsSectionList::listWidth - 2 * listPadding, entryHeight);
}

void SettingsSectionEntry::setShowsFocus(bool shows)
{
    m_showsFocus = shows;
    update();
}

bool SettingsSectionEntry::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    return QAbstractButton::event(event);
}

void SettingsSectionEntry::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &tokens = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, 8);
    if (isChecked()) {
        painter.fillPath(shape, tokens.backgroundTertiary);
    } else {
        QColor hover = tokens.backgroundTertiary;
        hover.setAlphaF(hover.alphaF() * 0.5f);
        m_feedback->fill(painter, shape, Qt::transparent, hover);
    }
    if (isChecked() && m_showsFocus)
        paintFocusRing(painter, bounds, Outline::rounded(8), tokens.borderStrong);
    const qreal edge = SymbolImages::edgeForPointSize(13);
    const QRectF icon(entryPadding, (bounds.height() - edge) / 2, edge, edge);
    SymbolImages::paint(painter, icon, symbolName(m_section), 13, QFont::Normal,
        isChecked() ? tokens.textPrimary : tokens.textSecondary);
    painter.setPen(tokens.textPrimary);
    painter.setFont(font());
    const QRectF label = bounds.adjusted(icon.right() + 9, 0, -entryPadding, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
}

SettingsSectionList::SettingsSectionList(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(listWidth);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Разделы настроек"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(listPadding, listPadding, listPadding, listPadding);
    layout->setSpacing(2);
    auto *wordmark = new TokenLabel(
        QStringLiteral("quorvel"), QuorvelType::system(24, QFont::Medium), TokenLabel::Colour::primary);
    wordmark->setTracking(-1);
    wordmark->setContentsMargins(16, 18, 16, 18);
    wordmark->setAccessibleName(QStringLiteral("Quorvel"));
    layout->addWidget(wordmark);
    for (const SettingsSection section : allSettingsSections()) {
        auto *entry = new SettingsSectionEntry(section);
        m_entries.append(entry);
        layout->addWidget(entry);
        connect(entry, &QAbstractButton::clicked, this, [this, section] { choose(section); });
    }
    layout->addStretch(1);
    setSelection(SettingsSection::general);
}

void SettingsSectionList::setSelection(SettingsSection section)
{
    m_selection = section;
    for (SettingsSectionEntry *entry : std::as_const(m_entries))
        entry->setChecked(entry->section() == section);
}

void SettingsSectionList::choose(SettingsSection section)
{
    setSelection(section);
    Q_EMIT sectionChosen(section);
}

void SettingsSectionList::keyPressEvent(QKeyEvent *event)
{
    const QList<SettingsSection> sections = allSettingsSections();
    const qsizetype index = sections.indexOf(m_selection);
    qsizetype next = index;
    switch (event->key()) {
    case Qt::Key_Up:
        next = qMax<qsizetype>(0, index - 1);
        break;
    case Qt::Key_Down:
        next = qMin<qsizetype>(sections.size() - 1, index + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = sections.size() - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (next != index)
        choose(sections.at(next));
}

void SettingsSectionList::focusInEvent(QFocusEvent *event)
{
    for (SettingsSectionEntry *entry : std::as_const(m_entries))
        entry->setShowsFocus(true);
    QWidget::focusInEvent(event);
}

void SettingsSectionList::focusOutEvent(QFocusEvent *event)
{
    for (SettingsSectionEntry *entry : std::as_const(m_entries))
        entry->setShowsFocus(false);
    QWidget::focusOutEvent(event);
}

void SettingsSectionList::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paletteFor(this).backgroundSecondary);
}

// Opened from a window, it is that window's dialog: the desktop keeps it above its owner
// (WM_TRANSIENT_FOR is only written for such windows), still to be resized and maximised.
SettingsRootView::SettingsRootView(AppStore &store, const ScreenContext &context, QWidget *parent)
    : QWidget(parent, parent ? Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint : Qt::Window)
    , m_store(store)
    , m_context(context)
    , m_list(new SettingsSectionList)
    , m_scroll(new QScrollArea)
    , m_toast(new ToastView(this))
    , m_toastBand(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed))
    , m_banner(new ErrorBanner(store, this))
    , m_wheelGuard(new WheelGuard(m_scroll, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Настройки"));
    setWindowIcon(MenuBarContent::applicationIcon());
    setMinimumSize(ShellMetrics::settingsMinimumWidth, ShellMetrics::settingsMinimumHeight);
    resize(defaultWidth, defaultHeight);

    auto *body = new QHBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_list);
    body->addSpacing(1); // the divider, painted by the window
    auto *pane = new QVBoxLayout;
    pane->setSpacing(0);
    pane->addWidget(m_scroll, 1);
    pane->addItem(m_toastBand);
    body->addLayout(pane, 1);

    auto *page = new PageSurface;
    m_pageLayout = new QVBoxLayout(page);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(page);

    connect(m_list, &SettingsSectionList::sectionChosen, this, &SettingsRootView::select);
    // As any dialog of the desktop. A control that needs Escape itself (an open list, a field's
    // suggestions) claims it before the shortcut is looked at; a list box would otherwise swallow
    // it as a letter to search for.
    for (const QKeySequence &keys : { QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape) }) {
        auto *close = new QShortcut(keys, this);
        connect(close, &QShortcut::activated, this, &QWidget::close);
    }

    connect(&m_store, &AppStore::toastChanged, this, &SettingsRootView::followNotices);
    connect(&m_store, &AppStore::lastErrorChanged, this, &SettingsRootView::followNotices);

    // An error of the window the user came from is not this window's.
    ErrorBanner::moveOn(m_store);
    select(SettingsSection::general);
    applyDensity();
    followNotices();
    m_list->setFocus(Qt::OtherFocusReason);
}

SettingsRootView::~SettingsRootView() = default;

QString SettingsRootView::heading() const
{
    return m_heading ? m_heading->text() : QString();
}

QList<SettingsGroup *> SettingsRootView::buildGroups(SettingsSection section)
{
    switch (section) {
    case SettingsSection::general:
        return generalSettingsGroups(m_context);
    case SettingsSection::appearance:
        return appearanceSettingsGroups(m_context);
    case SettingsSection::browsers:
        return browserSettingsGroups(m_context);
    case SettingsSection::hotkeys:
        return hotKeySettingsGroups(m_context);
    case SettingsSection::toolbar:
        return toolbarSettingsGroups(m_context);
    case SettingsSection::switching:
        return switchingSettingsGroups();
    case SettingsSection::memory:
        return memorySettingsGroups(m_context);
    case SettingsSection::focus:
        return focusSettingsGroups();
    case SettingsSection::backup:
        return backupSettingsGroups(m_context, m_backupPassphrase);
    case SettingsSection::privacy:
        return privacySettingsGroups();
    case SettingsSection::advanced:
        return advancedSettingsGroups(m_context);
    }
    return {};
}

void SettingsRootView::select(SettingsSection section)
{
    if (m_column && section != m_selection)
        ErrorBanner::moveOn(m_store);
    m_selection = section;
    m_list->setSelection(section);
    // The whole pane goes: nothing of the previous section stays bound or focusable. The keyboard
    // goes back to the list rather than to nowhere.
    if (m_column && m_column->isAncestorOf(focusWidget()))
        m_list->setFocus(Qt::OtherFocusReason);
    delete m_column;
    m_column = new SectionColumn;
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_heading = new TokenLabel(title(section), QuorvelType::sans(28, QFont::Medium), TokenLabel::Colour::primary);
    m_heading->setWordWrap(true);
    m_columnLayout->addWidget(m_heading);
    m_groups = buildGroups(section);
    for (SettingsGroup *group : std::as_const(m_groups))
        m_columnLayout->addWidget(group);
    m_pageLayout->addWidget(m_column, 0, Qt::AlignLeft | Qt::AlignTop);
    applyDensity();
    announceTheme(m_column);
    for (QWidget *control : m_column->findChildren<QWidget *>()) {
        if (qobject_cast<QComboBox *>(control) || qobject_cast<QAbstractSlider *>(control)) {
            control->setFocusPolicy(Qt::StrongFocus);
            control->installEventFilter(m_wheelGuard);
        }
    }
    m_scroll->verticalScrollBar()->setValue(0);
}

void SettingsRootView::applyDensity()
{
    const qreal factor = paddingFactor(Theme::densityFor(this));
    const int padding = qRound(columnPadding * factor);
    m_pageLayout->setContentsMargins(padding, padding, padding, padding);
    if (m_columnLayout)
        m_columnLayout->setSpacing(qRound(groupSpacing * factor));
}

bool SettingsRootView::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        applyDensity();
    return QWidget::event(event);
}

void SettingsRootView::followNotices()
{
    const AppStore &store = m_store;
    m_toast->setText(store.toast());
    m_toast->setVisible(m_banner->letsToastShow());
    m_banner->refresh();
    m_banner->setVisible(!store.lastError().isEmpty());
    makeRoomForToast();
    placeNotices();
}

void SettingsRootView::makeRoomForToast()
{
    const int room = m_toast->isVisible() ? m_toast->sizeWithin(m_scroll->width() - 40).height() + 2 * toastMargin : 0;
    if (room == m_toastBand->sizeHint().height())
        return;
    // The column's end moves up (or back down) with the band, so what was in view stays in view.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int value = bar->value() + room - m_toastBand->sizeHint().height();
    m_toastBand->changeSize(0, room, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout()->invalidate();
    layout()->activate();
    bar->setValue(value);
}

void SettingsRootView::placeNotices()
{
    // The message in its band below the column, the error over the column's top; both clear of the
    // section list.
    const QRect pane(m_scroll->x(), 0, m_scroll->width(), height());
    const QSize toast = m_toast->sizeWithin(pane.width() - 40);
    m_toast->setGeometry(pane.left() + (pane.width() - toast.width()) / 2,
        pane.bottom() + 1 - toastMargin - toast.height(), toast.width(), toast.height());
    const int bannerWidth = qMin(ErrorBanner::maximumWidth, pane.width() - 36);
    const int bannerHeight
        = m_banner->hasHeightForWidth() ? m_banner->heightForWidth(bannerWidth) : m_banner->sizeHint().height();
    m_banner->setGeometry(pane.right() - 18 - bannerWidth, 18, bannerWidth, bannerHeight);
    m_toast->raise();
    m_banner->raise();
}

void SettingsRootView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout has placed the pane by now only once it ran; ask it to run first.
    if (layout())
        layout()->activate();
    placeNotices();
}

void SettingsRootView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::paletteFor(this).backgroundPrimary);
    painter.fillRect(QRect(SettingsSectionList::listWidth, 0, 1, height()), Theme::paletteFor(this).borderPrimary);
}

} // namespace Quorvel
