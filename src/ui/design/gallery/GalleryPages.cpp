/*
 * Builds the gallery's component, symbol and logo pages as widget trees without a parent, which
 * the caller owns and deletes. Checked and disabled states are set on the widgets directly; for
 * hover and press, hovered() and pressed() only leave a dynamic property on a widget, and settle()
 * later sends the matching events to the widgets that carry it. The order is therefore build,
 * show, settle(), then take the picture. The symbol and logo pages mark nothing, yet settle()
 * waits just as long on them.
 */
#include "GalleryPages.h"

#include "ui/design/BrandIconView.h"
#include "ui/design/IconButton.h"
#include "ui/design/MetricCard.h"
#include "ui/design/Pills.h"
#include "ui/design/QuorvelAurora.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolCatalog.h"
#include "ui/design/assets/SymbolImages.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace Quorvel::Gallery {

namespace {

// Keys shared by the marking functions and settle(). A widget without the key returns an invalid
// QVariant, which toBool() reads as false, so unmarked widgets need no default.
const char pressProperty[] = "galleryPress";
const char hoverProperty[] = "galleryHover";

QWidget *caption(const QString &text)
{
    return new TokenLabel(text, QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary);
}

// line joins column before it is returned, and column is already root's layout, so a widget added
// to the returned row gets its parent at once. Rows that end in addStretch() keep their items
// together at the left.
QHBoxLayout *row(QVBoxLayout *column, const QString &title)
{
    column->addWidget(caption(title));
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    column->addLayout(line);
    return line;
}

// Returns the widget so that the call can stand inside addWidget(). A mark works only on widgets
// below the page's root, since findChildren() in settle() leaves out the widget it is called on.
QWidget *pressed(QWidget *widget)
{
    widget->setProperty(pressProperty, true);
    return widget;
}

QWidget *hovered(QWidget *widget)
{
    widget->setProperty(hoverProperty, true);
    return widget;
}

QWidget *page()
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    return root;
}

// One symbol with its name, in the regular and the bold weight.
class SymbolCell : public QWidget {
public:
    explicit SymbolCell(const QString &name)
        : m_name(name)
    {
        // A fixed size gives the symbols page even columns: two boxes of 24 for the weights, a gap
        // of 4, then 240 - 52 = 188 for the name, where a long one wraps.
        setFixedSize(240, 34);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The palette is looked up at each paint and not kept, so the cell takes the colours in
        // force when it is drawn.
        const QuorvelPalette &tokens = Theme::paletteFor(this);
        QPainter painter(this);
        SymbolImages::paint(painter, QRectF(0, 0, 24, 34), m_name, 14, QFont::Normal, tokens.textPrimary);
        SymbolImages::paint(painter, QRectF(24, 0, 24, 34), m_name, 14, QFont::Bold, tokens.textPrimary);
        painter.setFont(QuorvelType::sans(10, QFont::Normal));
        painter.setPen(tokens.textSecondary);
        const QRectF text(52, 0, width() - 52, 34);
        painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_name);
    }

private:
    QString m_name;
};

} // namespace

QWidget *componentsPage()
{
    QWidget *root = page();
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(10);
    column->addWidget(
        new SectionHeading(QStringLiteral("Компоненты"), QStringLiteral("Все состояния на одной странице")));

    QHBoxLayout *buttons = row(column, QStringLiteral("КНОПКИ: ПОКОЙ И НАЖАТИЕ"));
    for (const auto kind :
        { QuorvelButton::Kind::primary, QuorvelButton::Kind::secondary, QuorvelButton::Kind::quiet }) {
        buttons->addWidget(new QuorvelButton(QStringLiteral("Переключить режим"), kind));
        buttons->addWidget(pressed(new QuorvelButton(QStringLiteral("Нажата"), kind)));
    }
    buttons->addStretch(1);

    QHBoxLayout *icons = row(column, QStringLiteral("КНОПКИ-СИМВОЛЫ, ПЕРЕКЛЮЧАТЕЛИ"));
    icons->addWidget(new IconButton(QStringLiteral("gearshape"), QStringLiteral("Настройки")));
    icons->addWidget(hovered(new IconButton(QStringLiteral("command"), QStringLiteral("Палитра команд"))));
    icons->addWidget(pressed(new IconButton(QStringLiteral("plus"), QStringLiteral("Создать режим"))));
    icons->addWidget(new IconButton(QStringLiteral("unknown.symbol"), QStringLiteral("Неизвестный символ")));
    icons->addSpacing(24);
    auto *off = new QuorvelSwitch(QStringLiteral("Выключен"));
    auto *on = new QuorvelSwitch(QStringLiteral("Включён"));
    on->setChecked(true);
    auto *disabled = new QuorvelSwitch(QStringLiteral("Недоступен"));
    disabled->setChecked(true);
    disabled->setEnabled(false);
    icons->addWidget(off);
    icons->addWidget(on);
    icons->addWidget(disabled);
    icons->addStretch(1);

    QHBoxLayout *status = row(column, QStringLiteral("ПИЛЮЛИ СОСТОЯНИЯ И РОЛИ"));
    status->addWidget(
        new StatusPill(QStringLiteral("Расширение подключено"), QStringLiteral("checkmark.seal.fill"), true));
    status->addWidget(new StatusPill(QStringLiteral("Нет связи"), QStringLiteral("exclamationmark.triangle"), false));
    for (const TabRole role : allCases<TabRole>())
        status->addWidget(new RolePill(role));
    status->addStretch(1);

    QHBoxLayout *browsers = row(column, QStringLiteral("БРАУЗЕРЫ"));
    // Only the first browser gets true; the flag drops after it, so with two browsers or more the
    // row shows the pill both ways.
    bool positive = true;
    for (const BrowserKind browser : allCases<BrowserKind>()) {
        browsers->addWidget(new BrowserStatusPill(browser, positive));
        positive = false;
    }
    browsers->addStretch(1);

    QHBoxLayout *cards = row(column, QStringLiteral("КАРТОЧКИ"));
    cards->addWidget(new MetricCard(QStringLiteral("Открытые вкладки"), QStringLiteral("128"),
        QStringLiteral("Во всех окнах выбранного браузера")));
    cards->addWidget(
        new MetricCard(QStringLiteral("Во входящих"), QStringLiteral("7"), QStringLiteral("Ждут решения")));
    auto *surface = new SurfaceCard(20);
    surface->contentLayout()->setSpacing(8);
    surface->contentLayout()->addWidget(new SectionHeading(QStringLiteral("Фокус"), std::nullopt));
    surface->contentLayout()->addWidget(
        new TokenLabel(QStringLiteral("Карточка с отступом 20, умноженным на плотность."),
            QuorvelType::sans(13, QFont::Normal), TokenLabel::Colour::secondary));
    surface->contentLayout()->addWidget(new RolePill(TabRole::core), 0, Qt::AlignLeft);
    cards->addWidget(surface);

    QHBoxLayout *aurora = row(column, QStringLiteral("АВРОРА"));
    auto *hero = new AuroraSurfaceCard(20);
    hero->contentLayout()->setSpacing(10);
    hero->contentLayout()->addWidget(new SectionHeading(QStringLiteral("Работа"), QStringLiteral("Активный режим")));
    auto *heroRow = new QHBoxLayout;
    heroRow->setSpacing(8);
    heroRow->addWidget(new StatusPill(QStringLiteral("Активен"), QStringLiteral("bolt.fill"), true));
    heroRow->addWidget(new RolePill(TabRole::session));
    heroRow->addWidget(new QuorvelButton(QStringLiteral("Продолжить"), QuorvelButton::Kind::primary));
    heroRow->addStretch(1);
    hero->contentLayout()->addLayout(heroRow);
    auto *inner = new SurfaceCard(12);
    inner->contentLayout()->addWidget(new TokenLabel(
        QStringLiteral("Карточка внутри авроры"), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::primary));
    hero->contentLayout()->addWidget(inner);
    // Stretches of 2, 1 and 1 give the hero card about half of the row and each gradient a
    // quarter, as far as the minimum sizes allow.
    aurora->addWidget(hero, 2);
    auto *strip = new QuorvelAuroraGradient(1.0);
    strip->setMinimumSize(220, 120);
    aurora->addWidget(strip, 1);
    auto *faint = new QuorvelAuroraGradient(0.4);
    faint->setMinimumSize(160, 120);
    aurora->addWidget(faint, 1);

    QHBoxLayout *empty = row(column, QStringLiteral("ПУСТОЕ СОСТОЯНИЕ"));
    auto *emptyCard = new SurfaceCard(0);
    emptyCard->contentLayout()->addWidget(
        new EmptyState(QStringLiteral("clock.badge.checkmark"), QStringLiteral("Сейчас ничего не требует внимания"),
            QStringLiteral("Отложенные вкладки вернутся сюда в назначенное время.")));
    empty->addWidget(emptyCard);
    column->addStretch(1);
    return root;
}

QWidget *symbolsPage()
{
    QWidget *root = page();
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(new SectionHeading(QStringLiteral("Символы"), QStringLiteral("Обычное и полужирное начертание")));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    const QStringList names = SymbolCatalog::shared().names();
    const int columns = 5;
    // Fills the grid row by row: with five columns, index 7 lands in row 1, column 2. An empty
    // catalogue leaves the grid empty.
    for (int i = 0; i < names.size(); ++i)
        grid->addWidget(new SymbolCell(names[i]), i / columns, i % columns);
    column->addLayout(grid);
    column->addStretch(1);
    return root;
}

QWidget *logosPage()
{
    QWidget *root = page();
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(24, 24, 24, 24);
    column->addWidget(
        new SectionHeading(QStringLiteral("Логотипы"), QStringLiteral("На плитке и без неё; без логотипа — символ")));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(8);
    // One list for both sources, catalogue services first and then browsers, so a single loop lays
    // them out alike.
    QList<BrandIconView::Content> entries;
    for (const QString &id : BrandIconCatalog::catalogServiceIDs())
        entries.append({ id, QStringLiteral("globe"), 18, 28, true, std::nullopt });
    for (const BrowserKind browser : allCases<BrowserKind>())
        entries.append(BrandIconView::browserContent(browser, 18, 28));
    const int columns = 4;
    for (int i = 0; i < entries.size(); ++i) {
        auto *cell = new QHBoxLayout;
        cell->setSpacing(6);
        cell->addWidget(new BrandIconView(entries[i]));
        // A copy, so that switching the container off changes only the second icon; the first is
        // built from the entry as it stands.
        BrandIconView::Content bare = entries[i];
        bare.showsContainer = false;
        cell->addWidget(new BrandIconView(bare));
        // An entry without a service ID gets an empty label, where reading the missing value
        // directly would fail.
        cell->addWidget(new TokenLabel(entries[i].serviceID.value_or(QString()), QuorvelType::sans(12, QFont::Normal),
            TokenLabel::Colour::secondary));
        cell->addStretch(1);
        grid->addLayout(cell, i / columns, i % columns);
    }
    // The icons and labels have had no parent so far; they become root's children when the grid
    // joins root's layout.
    column->addLayout(grid);
    column->addStretch(1);
    return root;
}

// Sends the events straight to each marked widget, so the real pointer's position plays no part.
// No release follows the press, which keeps the widget down for its picture. The page has to be
// shown at its final size first, because the event positions come from the widgets' geometry.
void settle(QWidget *page)
{
    for (QWidget *widget : page->findChildren<QWidget *>()) {
        // Taken in floating point: a 240 by 34 widget has its centre at (120, 17), while
        // QRect::center() would round it to (119, 16).
        const QPointF centre = QRectF(widget->rect()).center();
        if (widget->property(hoverProperty).toBool()) {
            // The old position lies outside the widget, as it would for a pointer that has just
            // come in.
            QHoverEvent enter(QEvent::HoverEnter, centre, widget->mapToGlobal(centre), QPointF(-1, -1));
            QApplication::sendEvent(widget, &enter);
        }
        if (widget->property(pressProperty).toBool()) {
            QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &press);
        }
    }
    // This wait is in real time: the loop delivers the paints, timers and animation steps that the
    // events above set off. Every page waits the full 450 ms, marked widgets or not.
    QEventLoop loop;
    QTimer::singleShot(450, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace Quorvel::Gallery
