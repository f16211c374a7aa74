/*
 * Lays out and paints the full toolbar, and keeps its mode buttons, search results and sliding
 * highlight in step with the library, the switcher and the preferences. One row holds either the
 * mode strip or the search row, and m_searching decides which of them counts as current. A click
 * on a mode only asks the switcher; the highlight moves when the library reports a new active
 * mode. Geometry flows one way: buttons are made, the room is shared, the layout is activated, and
 * only then is the highlight read from the active button. Searching runs between beginSearch and
 * endSearch, while resetSearch closes it without sending a notice.
 */
#include "ui/toolbar/FloatingToolbarView.h"

#include "core/library/LibraryState.h"
#include "core/switching/ModeSwitcher.h"
#include "model/BoundedText.h"
#include "platform/Clock.h"
#include "platform/Preferences.h"
#include "ui/design/AnimatedValue.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/Keycap.h"
#include "ui/design/Motion.h"
#include "ui/design/QuorvelAurora.h"
#include "ui/design/Theme.h"
#include "ui/design/Transition.h"
#include "ui/design/assets/SymbolImages.h"
#include "ui/toolbar/FloatingToolbarRootView.h"
#include "ui/toolbar/ToolbarButtons.h"
#include "ui/toolbar/ToolbarModeLists.h"
#include "ui/toolbar/ToolbarSearchField.h"
#include "ui/toolbar/ToolbarSearchNotices.h"
#include "ui/toolbar/ToolbarSettings.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quorvel {

namespace {

// The brand mark at the bar's left end; decoration only.
class BrandMark : public QWidget {
public:
    BrandMark(qreal scale, QWidget *parent)
        : QWidget(parent)
        , m_scale(scale)
    {
        setFixedSize(qRound(36 * scale), qRound(36 * scale));
        setAccessibleName(QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SymbolImages::paint(painter, QRectF(rect()), QStringLiteral("square.stack.3d.up.fill"), 13 * m_scale,
            QFont::DemiBold, Theme::paletteFor(this).textPrimary);
    }

private:
    qreal m_scale;
};

// A hairline 24 high between the bar's groups.
class ToolbarDivider : public QWidget {
public:
    ToolbarDivider(qreal scale, QWidget *parent)
        : QWidget(parent)
    {
        // Only the height follows the scale (28 at 1.15); the line stays one pixel wide.
        setFixedSize(1, qRound(24 * scale));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), withAlpha(Theme::paletteFor(this).borderPrimary, 0.72));
    }
};

// At most 64 characters: the menu is as wide as its widest item.
QString escapedForMenu(const QString &text)
{
    // A single ampersand in a menu text marks a shortcut letter, so "R&D" is passed as "R&&D" to
    // show as written. The text is cut before the doubling, so a cut cannot split a pair.
    return boundedText(text, 64).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The palette button and the progress indicator take turns in one place: each grows from nearly
// nothing while it fades in, as the other shrinks away, over 0.18 s ease-in-out.
constexpr Movement takingTurns { {}, 0.00001, Timing::easeInOut(0.18) };
// The search form and the mode buttons replace each other on a spring (response 0.3 s, damping
// 0.88), the rest of the row moving to its new places.
constexpr Movement searchChange { {}, 1, { 0.3, 0.88 } };

// The widest a button may be so that buttons of these widths together take no more than room: the
// narrowest show whole first, and the longer ones share what is left alike. Unbounded when all fit.
qreal sharedCap(QList<qreal> widths, qreal room)
{
    // Ascending order is what lets the loop stop early: once one width exceeds its share, the
    // wider ones after it do too. Widths 200, 60 and 150 in a room of 300: 60 fits its share of
    // 100 and leaves 240 for two, and 150 exceeds 120, so the cap is 120 and the total 60 + 120 +
    // 120 = 300.
    std::sort(widths.begin(), widths.end());
    for (qsizetype at = 0; at < widths.size(); ++at) {
        const qreal share = room / qreal(widths.size() - at);
        // Rounded down so that the capped buttons together cannot exceed the room by a fraction.
        if (widths[at] > share)
            return std::floor(share);
        // A button narrower than its share leaves the surplus to the wider ones still to come.
        room -= widths[at];
    }
    return std::numeric_limits<qreal>::max();
}

} // namespace

// A row of mode buttons with the active mode's highlight beneath them: the tertiary fill with the
// aurora at 16 %, which slides from button to button. Drawn by the row, so that the row's picture
// carries it when the row comes or goes.
class ToolbarModeStrip : public QWidget {
public:
    ToolbarModeStrip(qreal scale, QWidget *parent)
        : QWidget(parent)
        , m_scale(scale)
    {
    }

    void setHighlight(const QRectF &highlight)
    {
        // The highlight is set again after many layouts and on each animation step; an unchanged
        // rectangle costs no repaint.
        if (highlight == m_highlight)
            return;
        m_highlight = highlight;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_highlight.isEmpty())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape = ContinuousShape::roundedRect(m_highlight, 10 * m_scale);
        painter.fillPath(shape, Theme::paletteFor(this).backgroundTertiary);
        // The gradient is painted over the plain rectangle, so the clip is what keeps it inside
        // the rounded corners.
        painter.setClipPath(shape);
        QuorvelAuroraGradient::paint(painter, m_highlight, 0.16);
    }

private:
    qreal m_scale;
    QRectF m_highlight;
};

FloatingToolbarView::FloatingToolbarView(
    const ToolbarViewContext &context, qreal scale, std::function<void()> collapse, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_scale(scale)
    , m_collapse(std::move(collapse))
    , m_menu(new QMenu(this))
{
    setAccessibleName(QStringLiteral("Панель Quorvel в браузере"));
    auto *row = new QHBoxLayout(this);
    const int spacing = qRound(8 * scale);
    row->setContentsMargins(qRound(10 * scale), qRound(8 * scale), qRound(10 * scale), qRound(8 * scale));
    row->setSpacing(spacing);
    // This stretch and the one at the end take equal shares of spare width, which keeps the items
    // centred in a bar wider than they need.
    row->addStretch(1);
    row->addWidget(new BrandMark(scale, this));
    row->addWidget(new ToolbarDivider(scale, this));

    // The mode buttons and the overflow menu, or the search with its results.
    m_modes = new ToolbarModeStrip(scale, this);
    m_modesLayout = new QHBoxLayout(m_modes);
    m_modesLayout->setContentsMargins(0, 0, 0, 0);
    m_modesLayout->setSpacing(spacing);
    row->addWidget(m_modes, 0);
    m_searchRow = new QWidget(this);
    auto *searchLayout = new QHBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->setSpacing(spacing);
    m_searchField = new ToolbarSearchField(scale, m_searchRow);
    searchLayout->addWidget(m_searchField);
    m_results = new ToolbarModeStrip(scale, m_searchRow);
    m_resultsLayout = new QHBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(spacing);
    searchLayout->addWidget(m_results);
    m_closeSearchButton = new ToolbarIconButton(
        QStringLiteral("xmark"), QStringLiteral("Закрыть поиск"), QSizeF(30, 36), scale, m_searchRow);
    searchLayout->addWidget(m_closeSearchButton);
    row->addWidget(m_searchRow, 0);
    m_searchRow->hide();

    row->addWidget(new ToolbarDivider(scale, this));
    m_searchButton = new ToolbarIconButton(
        QStringLiteral("magnifyingglass"), QStringLiteral("Найти режим или вкладку"), QSizeF(34, 36), scale, this);
    m_pinButton
        = new ToolbarIconButton(QStringLiteral("pin"), QStringLiteral("Закрепить панель"), QSizeF(34, 36), scale, this);
    m_paletteButton = new ToolbarIconButton(QString(), Keycap::paletteHelp(), QSizeF(36, 36), scale, this);
    m_paletteButton->setKeycap(Keycap::paletteKeys());
    // Sits beside the palette button in the row; updateSwitching at the end of the constructor
    // leaves just one of the two showing.
    m_progress = new ToolbarProgressIndicator(scale, this);
    m_collapseButton = new ToolbarIconButton(
        QStringLiteral("chevron.down"), QStringLiteral("Свернуть панель"), QSizeF(30, 36), scale, this);
    for (QWidget *widget :
        std::initializer_list<QWidget *> { m_searchButton, m_pinButton, m_paletteButton, m_progress, m_collapseButton })
        row->addWidget(widget);
    row->addStretch(1);

    connect(m_searchButton, &QAbstractButton::clicked, this, &FloatingToolbarView::beginSearch);
    connect(m_closeSearchButton, &QAbstractButton::clicked, this, &FloatingToolbarView::endSearch);
    // Writes the preference and leaves m_pinned alone; the change signal brings the new value back
    // through readPreferences, which also swaps the symbol and the help text.
    connect(m_pinButton, &QAbstractButton::clicked, this,
        [this] { m_context.preferences.setValue(PreferenceKeys::toolbarPinned, !m_pinned); });
    connect(m_paletteButton, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws, so this callback and the collapse one are tested
        // first.
        if (m_context.presentMainWindow)
            m_context.presentMainWindow();
        m_context.store.notices.setCommandPalettePresented(true);
    });
    connect(m_collapseButton, &QAbstractButton::clicked, this, [this] {
        if (m_collapse)
            m_collapse();
    });
    connect(m_searchField->lineEdit(), &QLineEdit::textChanged, this, [this] {
        // A new query starts again at the first result. Set before the rebuild, which reads it to
        // mark the selected button.
        m_keyboardSelection = 0;
        rebuildResults();
    });
    // The filter sees keys before the line edit does, so arrows can walk the results and Enter can
    // activate one.
    m_searchField->lineEdit()->installEventFilter(this);
    // Filled on each opening rather than on each library change, so the entries match the modes
    // and the switching state of that moment.
    connect(m_menu, &QMenu::aboutToShow, this, &FloatingToolbarView::fillOverflowMenu);

    // Goes to resetSearch, not endSearch, so a reset that arrives as a notice does not send
    // searchEnded in return.
    connect(&m_context.notices, &ToolbarSearchNotices::searchReset, this, &FloatingToolbarView::resetSearch);
    connect(&m_context.store.library, &LibraryState::stateChanged, this, &FloatingToolbarView::onStoreChanged);
    connect(&m_context.store.switcher, &ModeSwitcher::switchingChanged, this, &FloatingToolbarView::updateSwitching);
    connect(&m_context.preferences, &Preferences::valueChanged, this, [this](const QString &key) {
        using namespace PreferenceKeys;
        // Scale and the collapsed state are absent here because the root view answers those by
        // making a new toolbar.
        if (key == toolbarOpacity.key() || key == motionStyle.key() || key == toolbarPinned.key()
            || key == toolbarSpringiness.key() || key == toolbarSoundFeedback.key())
            readPreferences();
    });

    readPreferences();
    // Needed before the first rebuildModes: the active mode takes part in choosing which modes are
    // primary and which overflow.
    m_activeModeID = m_context.store.library.activeMode().id;
    rebuildModes();
    updateSwitching();
}

FloatingToolbarView::~FloatingToolbarView() = default;

// Copies the settings into members for painting, animation and the pin button. Runs after the
// constructor has made the pin button, since it sets its symbol and help.
void FloatingToolbarView::readPreferences()
{
    const Preferences &preferences = m_context.preferences;
    // Clamped: the stored opacity may be anything a hand-edited file holds.
    m_opacity = std::clamp(toolbarNumber(preferences, PreferenceKeys::toolbarOpacity), 0.0, 1.0);
    m_motionStyle = preferences.value(PreferenceKeys::motionStyle);
    m_springiness = toolbarNumber(preferences, PreferenceKeys::toolbarSpringiness);
    m_soundFeedback = toolbarFlag(preferences, PreferenceKeys::toolbarSoundFeedback);
    m_pinned = toolbarFlag(preferences, PreferenceKeys::toolbarPinned);
    m_pinButton->setSymbol(m_pinned ? QStringLiteral("pin.fill") : QStringLiteral("pin"));
    m_pinButton->setHelp(m_pinned ? QStringLiteral("Открепить панель") : QStringLiteral("Закрепить панель"));
    update();
}

QPainterPath FloatingToolbarView::outline() const
{
    return ContinuousShape::roundedRect(QRectF(rect()), 16 * m_scale);
}

QString FloatingToolbarView::query() const
{
    return m_searchField->lineEdit()->text();
}

QList<ToolbarModeButton *> FloatingToolbarView::modeButtons() const
{
    // Everything that looks for the active button goes through this choice, so m_searching must be
    // up to date before the highlight is placed.
    return m_searching ? m_resultButtons : m_modeButtons;
}

bool FloatingToolbarView::holdsPopup() const
{
    return m_menu->isVisible();
}

bool FloatingToolbarView::isHighlightMoving() const
{
    // The animation object is made on the first slide; until then the pointer is null and nothing
    // moves.
    return m_highlightMotion && m_highlightMotion->isRunning();
}

// What the buttons show; the buttons are made anew only when it changes, so that hover and focus
// survive the store's other changes.
QString FloatingToolbarView::visibleSignature() const
{
    QString signature;
    for (const WorkMode &mode : ToolbarModeLists::primaryModes(m_context.store.library.state().modes, m_activeModeID))
        signature += mode.id.toString() + boundedText(mode.name) + mode.symbol + ToolbarModeLists::previewHelp(mode)
            + QChar(0);
    signature += QString::number(
        ToolbarModeLists::overflowModes(m_context.store.library.state().modes, m_activeModeID).size());
    return signature;
}

// Takes over a library change with as little rebuilding as possible. With an unchanged signature
// the existing buttons only switch their active mark; otherwise the row is made anew. Search
// results are rebuilt each time, as the signature does not cover them.
void FloatingToolbarView::onStoreChanged()
{
    const QUuid active = m_context.store.library.activeMode().id;
    const bool activeChanged = active != m_activeModeID;
    // Set before the signature is computed, which depends on the active mode.
    m_activeModeID = active;
    // The buttons may be made anew below; the highlight slides from where it was.
    const QRectF previousHighlight = m_highlight;
    if (visibleSignature() != m_signature)
        rebuildModes();
    else
        for (ToolbarModeButton *button : std::as_const(m_modeButtons))
            button->setActive(button->mode().id == active);
    if (m_searching)
        rebuildResults();
    if (activeChanged) {
        if (m_soundFeedback)
            QApplication::beep();
        // The rebuilds above end in an unanimated placement that moves m_highlight straight to its
        // target. Putting the old rectangle back gives the slide its starting point.
        m_highlight = previousHighlight;
        placeHighlight(true);
    }
}

// Makes a button for either strip, told apart by the layout passed in. The caller adds it to the
// matching list, which is also what later deletes it.
ToolbarModeButton *FloatingToolbarView::addModeButton(QHBoxLayout *layout, const WorkMode &mode)
{
    auto *button = new ToolbarModeButton(mode, m_scale, layout->parentWidget());
    button->setActive(mode.id == m_activeModeID);
    // A button made during a switch has to start disabled, since updateSwitching only runs when
    // the switching state changes.
    button->setEnabled(!m_context.store.switcher.isSwitching());
    // The lambda outlives the loop that supplied mode, so it captures a copy of the id and not the
    // reference.
    const QUuid id = mode.id;
    connect(button, &QAbstractButton::clicked, this, [this, id] { switchTo(id); });
    // Lets the view notice when the layout moves or resizes the button, so the highlight can
    // follow.
    button->installEventFilter(this);
    layout->addWidget(button);
    // Now rather than from the layout's queued call, so that a transition sees the row complete.
    button->show();
    return button;
}

// Replaces the primary buttons and the overflow button, then lays them out. The signature is
// stored first so that onStoreChanged compares against what is really shown.
void FloatingToolbarView::rebuildModes()
{
    m_signature = visibleSignature();
    qDeleteAll(m_modeButtons);
    m_modeButtons.clear();
    delete m_overflowButton;
    // A plain pointer that other methods test for null, so it must not keep the deleted button
    // when no overflow remains.
    m_overflowButton = nullptr;
    const QList<WorkMode> &modes = m_context.store.library.state().modes;
    for (const WorkMode &mode : ToolbarModeLists::primaryModes(modes, m_activeModeID))
        m_modeButtons.append(addModeButton(m_modesLayout, mode));
    if (!ToolbarModeLists::overflowModes(modes, m_activeModeID).isEmpty()) {
        m_overflowButton = new ToolbarIconButton(QStringLiteral("ellipsis"), QStringLiteral("Ещё режимы"),
            QSizeF(36, 36), m_scale, m_modesLayout->parentWidget());
        m_overflowButton->setTiled(true);
        m_overflowButton->setEnabled(!m_context.store.switcher.isSwitching());
        // Opens the menu at the button's lower left corner. The pointer is read at the click, when
        // it holds the current button.
        connect(m_overflowButton, &QAbstractButton::clicked, this,
            [this] { m_menu->popup(m_overflowButton->mapToGlobal(QPoint(0, m_overflowButton->height()))); });
        m_modesLayout->addWidget(m_overflowButton);
    }
    shareModeRoom();
    // shareModeRoom returns before laying out when there are no mode buttons or no width, so the
    // layout is activated here as well. The highlight below needs final geometry.
    if (layout())
        layout()->activate();
    placeHighlight(false);
}

// Adds up everything in the row except the mode buttons and lets sharedCap divide the remaining
// width among them. Depends on the bar's width, the visible items and the buttons' natural widths,
// and so runs after a rebuild and on a resize.
void FloatingToolbarView::shareModeRoom()
{
    auto *row = qobject_cast<QBoxLayout *>(layout());
    if (!row || m_modeButtons.isEmpty() || width() <= 0)
        return;
    // What the row's other items take (hidden ones and the stretches take nothing), then what the
    // strip takes besides its mode buttons.
    int taken = row->contentsMargins().left() + row->contentsMargins().right();
    int items = 0;
    for (int at = 0; at < row->count(); ++at) {
        QLayoutItem *item = row->itemAt(at);
        if (item->isEmpty())
            continue;
        ++items;
        // The layout item's hint is used because it honours fixed sizes; the brand mark and
        // dividers set one without a size hint of their own.
        if (item->widget() != m_modes)
            taken += item->sizeHint().width();
    }
    // Gaps lie between visible items only, the mode strip included: 8 items with a spacing of 8
    // give 7 gaps, or 56.
    taken += row->spacing() * std::max(0, items - 1);
    taken += m_modesLayout->spacing() * int(m_modeButtons.size() - 1);
    if (m_overflowButton)
        taken += m_modesLayout->spacing() + m_overflowButton->sizeHint().width();
    QList<qreal> widths;
    for (const ToolbarModeButton *button : std::as_const(m_modeButtons))
        widths.append(std::ceil(button->naturalWidth()));
    // In a bar 600 wide where the rest takes 300, natural widths of 60, 150 and 200 get a cap of
    // 120: the first stays whole and the others narrow to it.
    const qreal cap = sharedCap(widths, width() - taken);
    for (ToolbarModeButton *button : std::as_const(m_modeButtons))
        button->setWidthCap(cap);
    // Laid out at once, so that the row is right whenever it is looked at.
    m_modesLayout->invalidate();
    // The caps changed the strip's size hint, and the outer row has to learn of it before it is
    // laid out again.
    m_modes->updateGeometry();
    row->invalidate();
    // Outer row first, so that the strip has its new width when its own layout places the buttons.
    row->activate();
    m_modesLayout->activate();
}

void FloatingToolbarView::fillOverflowMenu()
{
    // Also deletes the actions of the previous opening, which the menu owns.
    m_menu->clear();
    const QuorvelPalette &palette = Theme::paletteFor(this);
    for (const WorkMode &mode :
        ToolbarModeLists::overflowModes(m_context.store.library.state().modes, m_activeModeID)) {
        const qreal edge = SymbolImages::edgeForPointSize(13);
        // Rendered at the device pixel ratio so that the symbol stays sharp on dense screens.
        QAction *action = m_menu->addAction(QIcon(QPixmap::fromImage(SymbolImages::image(mode.symbol, QFont::Normal,
                                                edge, palette.textPrimary, devicePixelRatioF()))),
            escapedForMenu(mode.name));
        action->setEnabled(!m_context.store.switcher.isSwitching());
        const QUuid id = mode.id;
        connect(action, &QAction::triggered, this, [this, id] { switchTo(id); });
    }
}

// Builds result buttons for the current query, limited to shownResults. Selection is marked by
// position, so after a library change the same position stays selected even if another mode now
// holds it.
void FloatingToolbarView::rebuildResults()
{
    qDeleteAll(m_resultButtons);
    m_resultButtons.clear();
    const QList<WorkMode> found = ToolbarModeLists::searchedModes(m_context.store.library.state().modes, query());
    for (const WorkMode &mode : found.mid(0, ToolbarModeLists::shownResults)) {
        ToolbarModeButton *button = addModeButton(m_resultsLayout, mode);
        // The button is not yet in the list, so the list's size is its index: with selection 1,
        // the second button is made when the size is 1 and gets the mark.
        button->setKeyboardSelected(m_resultButtons.size() == m_keyboardSelection);
        m_resultButtons.append(button);
    }
    if (layout())
        layout()->activate();
    placeHighlight(false);
}

// Disables the ways to switch while a switch runs and trades the palette button for the progress
// indicator.
void FloatingToolbarView::updateSwitching()
{
    const bool switching = m_context.store.switcher.isSwitching();
    for (ToolbarModeButton *button : std::as_const(m_modeButtons))
        button->setEnabled(!switching);
    for (ToolbarModeButton *button : std::as_const(m_resultButtons))
        button->setEnabled(!switching);
    if (m_overflowButton)
        m_overflowButton->setEnabled(!switching);
    // Skips the transition when the right one of the two is already showing alone. In the
    // constructor neither has been hidden, so the test fails and the first call settles them.
    // isVisibleTo ignores whether the bar itself is on screen, which isVisible would not.
    if (switching == m_progress->isVisibleTo(this) && switching != m_paletteButton->isVisibleTo(this))
        return;
    if (switching)
        Transition::swap(m_paletteButton, m_progress, takingTurns);
    else
        Transition::swap(m_progress, m_paletteButton, takingTurns);
}

QList<QWidget *> FloatingToolbarView::rowItems() const
{
    QList<QWidget *> items;
    for (int index = 0; index < layout()->count(); ++index) {
        // The stretches have no widget and drop out; hidden widgets stay in, so a transition can
        // see both the row that goes and the one that comes.
        if (QWidget *widget = layout()->itemAt(index)->widget())
            items.append(widget);
    }
    return items;
}

void FloatingToolbarView::switchTo(const QUuid &modeID)
{
    m_context.store.switcher.switchTo(modeID);
}

void FloatingToolbarView::beginSearch()
{
    // Taken before anything is hidden or shown, because the transition needs the old places.
    // rebuildResults then activates the layout, so relayout meets the new ones.
    const Transition::Snapshot before(this, rowItems());
    m_searching = true;
    // Reopening the search while it is open keeps the typed query but returns to the first result.
    m_keyboardSelection = 0;
    m_modes->hide();
    m_searchRow->show();
    rebuildResults();
    Transition::relayout(before, rowItems(), searchChange);
    emit m_context.notices.searchBegan();
    // After the panel has taken the keyboard.
    m_focusRequest = m_context.clock.singleShot(std::chrono::milliseconds(50), [this] {
        m_focusRequest.reset();
        m_searchField->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
}

// Closes the search with a transition and tells listeners. When no search was open the snapshot is
// empty and no notice goes out, though the reset still runs.
void FloatingToolbarView::endSearch()
{
    const bool wasSearching = m_searching;
    const Transition::Snapshot before(this, wasSearching ? rowItems() : QList<QWidget *>());
    resetSearch();
    Transition::relayout(before, rowItems(), searchChange);
    if (wasSearching)
        emit m_context.notices.searchEnded();
}

void FloatingToolbarView::resetSearch()
{
    // Drops the waiting focus request along with the search it was made for.
    m_focusRequest.reset();
    m_searchField->lineEdit()->clearFocus();
    // Changed before the highlight is placed below, so that the active button is looked up in the
    // mode strip again.
    m_searching = false;
    {
        // Clearing the text would otherwise fire textChanged and build results for an empty query,
        // only for them to be deleted below.
        const QSignalBlocker quiet(m_searchField->lineEdit());
        m_searchField->lineEdit()->clear();
    }
    m_keyboardSelection = 0;
    qDeleteAll(m_resultButtons);
    m_resultButtons.clear();
    m_searchRow->hide();
    m_modes->show();
    if (layout())
        layout()->activate();
    placeHighlight(false);
}

void FloatingToolbarView::selectResult(int step)
{
    const qsizetype count = m_resultButtons.size();
    // With no results there is no position to step to, and the selection stays as it was.
    if (count == 0)
        return;
    m_keyboardSelection = ToolbarModeLists::steppedSelection(m_keyboardSelection, step, count);
    for (qsizetype index = 0; index < count; ++index)
        m_resultButtons[index]->setKeyboardSelected(index == m_keyboardSelection);
}

// Checks the range because the list may be empty or shorter than when the selection was made;
// outside it, Enter does nothing.
void FloatingToolbarView::activateKeyboardSelection()
{
    if (m_keyboardSelection >= 0 && m_keyboardSelection < m_resultButtons.size())
        switchTo(m_resultButtons[m_keyboardSelection]->mode().id);
}

bool FloatingToolbarView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_searchField->lineEdit() && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            selectResult(-1);
            // Returning true consumes the key, so the text cursor stays where it is.
            return true;
        case Qt::Key_Right:
        case Qt::Key_Down:
            selectResult(1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            activateKeyboardSelection();
            return true;
        case Qt::Key_Escape:
            endSearch();
            return true;
        default:
            break;
        }
    }
    // The highlight follows its button when the row is laid out anew.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && watched == activeButton()
        && !isHighlightMoving())
        placeHighlight(false);
    return QWidget::eventFilter(watched, event);
}

// Covers Escape when focus is elsewhere in the bar, such as on a result button that ignored the
// key. In the search field the event filter has already taken it.
void FloatingToolbarView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_searching) {
        endSearch();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FloatingToolbarView::event(QEvent *event)
{
    if (Theme::isLookChange(event))
        update();
    if (event->type() == QEvent::Resize) {
        // The caps depend on the width, so the room is shared before the highlight is read from
        // the button.
        shareModeRoom();
        if (!isHighlightMoving())
            placeHighlight(false);
    }
    return QWidget::event(event);
}

// Null when the current row has no button for the active mode, for instance when a search does not
// find it.
ToolbarModeButton *FloatingToolbarView::activeButton() const
{
    for (ToolbarModeButton *button : modeButtons()) {
        if (button->isActive())
            return button;
    }
    return nullptr;
}

// The active mode's highlight is one rectangle that slides from button to button.
void FloatingToolbarView::placeHighlight(bool animated)
{
    ToolbarModeButton *button = activeButton();
    // In the coordinates of the strip that holds the buttons, which the strip moves with.
    const QRectF target = button ? QRectF(button->geometry()) : QRectF();
    // With no start or no target there is nothing to slide between, and blending with an empty
    // rectangle would sweep from or to the strip's corner. The highlight then jumps, or vanishes
    // if the target is empty.
    if (!animated || m_highlight.isEmpty() || target.isEmpty()) {
        // Stopped first, so that a running slide cannot overwrite the rectangle set below.
        if (m_highlightMotion)
            m_highlightMotion->stop();
        m_highlight = target;
        showHighlight();
        return;
    }
    if (!m_highlightMotion) {
        m_highlightMotion = new AnimatedValue(this, Timing::instant());
        connect(m_highlightMotion, &AnimatedValue::valueChanged, this, [this](qreal t) {
            // The row may be laid out anew while the highlight travels: aim at where the button is now.
            if (ToolbarModeButton *button = activeButton())
                m_highlightTo = QRectF(button->geometry());
            // Linear blend of each edge value: from x 40 to x 140, t = 0.5 gives 90. A t above 1
            // carries the rectangle past its target.
            const auto mix = [t](qreal a, qreal b) { return a + (b - a) * t; };
            m_highlight = QRectF(mix(m_highlightFrom.x(), m_highlightTo.x()),
                mix(m_highlightFrom.y(), m_highlightTo.y()), mix(m_highlightFrom.width(), m_highlightTo.width()),
                mix(m_highlightFrom.height(), m_highlightTo.height()));
            showHighlight();
        });
    }
    // More springiness means less damping: 0 gives 0.94, 0.45 gives 0.805 and 1 gives 0.64. The
    // clamp holds whatever number is stored within 0.6 to 0.94.
    const double damping = std::clamp(0.94 - 0.3 * m_springiness, 0.6, 0.94);
    const OnboardingMotionStyle style = toolbarMotionStyle(m_motionStyle);
    if (style == OnboardingMotionStyle::calm)
        m_highlightMotion->setTiming(Timing::easeOut(0.18));
    else if (style == OnboardingMotionStyle::expressive)
        m_highlightMotion->setTiming(Timing(0.44, std::max(damping - 0.08, 0.56)));
    else
        m_highlightMotion->setTiming(Timing(0.34, damping));
    // Starts from the rectangle as drawn now, so a change during a slide turns it without a jump.
    // Both ends are set before animate, since the handler reads them.
    m_highlightFrom = m_highlight;
    m_highlightTo = target;
    m_highlightMotion->animate(0, 1);
}

// The strip that holds the active button draws the highlight; the other draws none.
void FloatingToolbarView::showHighlight()
{
    ToolbarModeStrip *holder = m_searching ? m_results : m_modes;
    ToolbarModeStrip *other = m_searching ? m_modes : m_results;
    holder->setHighlight(m_highlight);
    // Clearing the other strip keeps a stale highlight from showing when that row next appears.
    other->setHighlight(QRectF());
}

QRectF FloatingToolbarView::highlightRect() const
{
    if (m_highlight.isEmpty())
        return {};
    const QWidget *holder = m_searching ? static_cast<QWidget *>(m_results) : m_modes;
    // Strip coordinates become bar coordinates: a highlight at x 44 in a strip at x 70 is reported
    // at 114.
    return m_highlight.translated(QPointF(holder->mapTo(this, QPoint(0, 0))));
}

void FloatingToolbarView::paintEvent(QPaintEvent *)
{
    const QuorvelPalette &palette = Theme::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one pixel border, centred on the path, stays inside the
    // widget instead of being cut at its edge.
    const QPainterPath shape
        = ContinuousShape::roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16 * m_scale);
    // Only the background takes the opacity setting; the buttons stay solid.
    painter.fillPath(shape, withAlpha(palette.backgroundPrimary, m_opacity));
    painter.setPen(QPen(withAlpha(palette.borderStrong, 0.66), 1));
    painter.drawPath(shape);
}

} // namespace Quorvel
