/*
 * Builds a gallery page that shows one set of Qt controls twice, straight on the window background
 * and inside a SurfaceCard. controlsPage() makes the two halves with column() and fills each from
 * controls(), whose argument becomes the first part of the controls' object names. The controls
 * get their values in code and need no input; a menu, which would open as a window of its own, is
 * painted into the page by MenuPreview. The caller owns the returned widget, which has no parent.
 */
#include "GalleryPages.h"

#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SectionHeading.h"
#include "ui/design/SurfaceCard.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Quorvel::Gallery {

namespace {

// A menu as it looks when open, drawn in place so that it shows in the page's picture.
class MenuPreview : public QWidget {
public:
    // The menu is never popped up: a QMenu is a window of its own even with a parent, so it stays
    // hidden and is only measured and grabbed. The parent still matters, since it deletes the
    // menu.
    explicit MenuPreview(QWidget *parent = nullptr)
        : QWidget(parent)
        , m_menu(new QMenu(this))
    {
        m_menu->addAction(QStringLiteral("Новая временная сессия"));
        m_menu->addAction(QStringLiteral("Открыть Quorvel"));
        m_menu->addSeparator();
        QAction *off = m_menu->addAction(QStringLiteral("Приостановить управление"));
        off->setCheckable(true);
        QAction *on = m_menu->addAction(QStringLiteral("Показывать панель"));
        on->setCheckable(true);
        on->setChecked(true);
        m_menu->addSeparator();
        m_menu->addAction(QStringLiteral("Выйти из Quorvel"));
        // Measured after the last action is added, because the menu's size hint grows with its
        // entries.
        setMinimumSize(m_menu->sizeHint());
    }

    QSize sizeHint() const override { return m_menu->sizeHint(); }

protected:
    // Gives the hidden menu this widget's size, renders it to a pixmap and draws that here. The
    // resize comes first because grab() draws the menu at its current size.
    void paintEvent(QPaintEvent *) override
    {
        m_menu->resize(size());
        QPainter(this).drawPixmap(0, 0, m_menu->grab());
    }

private:
    QMenu *m_menu;
};

// Hands back the same pointer with its concrete type, so a call can wrap a new expression and the
// result still has setChecked() or setRange(). With "card" and "check-on" the object name is
// card/check-on.
template<typename T> T *named(T *widget, const QString &where, const char *name)
{
    widget->setObjectName(where + QLatin1Char('/') + QLatin1String(name));
    widget->setFont(QuorvelType::sans(13, QFont::Normal));
    return widget;
}

// Every stock control in its resting states, each named "<where>/<control>" for the contrast test.
QWidget *controls(const QString &where)
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto *empty = named(new QLineEdit, where, "field-empty");
    empty->setPlaceholderText(QStringLiteral("Название"));
    grid->addWidget(empty, 0, 0);
    grid->addWidget(named(new QLineEdit(QStringLiteral("github.com")), where, "field"), 0, 1);

    grid->addWidget(named(new QCheckBox(QStringLiteral("Запрашивать подтверждение")), where, "check-off"), 1, 0);
    auto *checked = named(new QCheckBox(QStringLiteral("Включено")), where, "check-on");
    checked->setChecked(true);
    grid->addWidget(checked, 1, 1);

    auto *combo = named(new QComboBox, where, "combo");
    combo->addItems({ QStringLiteral("Сбалансированная"), QStringLiteral("Спокойная") });
    grid->addWidget(combo, 2, 0);
    auto *spin = named(new QSpinBox, where, "spin");
    spin->setRange(5, 240);
    spin->setSingleStep(5);
    spin->setValue(30);
    spin->setPrefix(QStringLiteral("После "));
    spin->setSuffix(QStringLiteral(" мин"));
    grid->addWidget(spin, 2, 1);

    auto *date = named(new QDateTimeEdit(QDateTime(QDate(2025, 3, 14), QTime(9, 0))), where, "date");
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
    grid->addWidget(date, 3, 0);
    auto *button = named(new QPushButton(QStringLiteral("Отмена")), where, "button");
    button->setAutoDefault(false);
    grid->addWidget(button, 3, 1, Qt::AlignLeft);

    auto *slider = named(new QSlider(Qt::Horizontal), where, "slider");
    slider->setRange(0, 100);
    slider->setValue(30);
    grid->addWidget(slider, 4, 0);
    auto *switches = new QHBoxLayout;
    switches->setSpacing(12);
    switches->addWidget(named(new QuorvelSwitch(QStringLiteral("Выключен")), where, "switch-off"));
    auto *on = named(new QuorvelSwitch(QStringLiteral("Включён")), where, "switch-on");
    on->setChecked(true);
    switches->addWidget(on);
    switches->addStretch(1);
    grid->addLayout(switches, 4, 1);

    auto *scroll = named(new QScrollBar(Qt::Horizontal), where, "scroll");
    scroll->setRange(0, 100);
    // The handle's length follows the page step against range plus page step: 40 / (100 + 40), a
    // little under a third of the groove. At value 20 it has covered a fifth of its travel.
    scroll->setPageStep(40);
    scroll->setValue(20);
    grid->addWidget(scroll, 5, 0);
    // The alignment keeps the preview at its size hint; without it the cell would stretch the
    // widget, and the menu is painted at the widget's size.
    grid->addWidget(named(new MenuPreview, where, "menu"), 5, 1, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    // What the date field's pop-up shows.
    auto *calendar = named(new QCalendarWidget, where, "calendar");
    calendar->setSelectedDate(QDate(2025, 3, 14));
    calendar->setFirstDayOfWeek(Qt::Monday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    grid->addWidget(calendar, 6, 0, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    // Surplus height goes to row 7, the lower part of the calendar's span, which keeps the rows of
    // controls above from being pulled apart.
    grid->setRowStretch(7, 1);
    return box;
}

QVBoxLayout *column(QHBoxLayout *row, const QString &title)
{
    auto *side = new QVBoxLayout;
    side->setSpacing(12);
    side->addWidget(new TokenLabel(title, QuorvelType::sans(11, QFont::DemiBold), TokenLabel::Colour::tertiary));
    row->addLayout(side, 1);
    return side;
}

} // namespace

QWidget *controlsPage()
{
    auto *root = new QWidget;
    root->setAutoFillBackground(true);
    auto *page = new QVBoxLayout(root);
    page->setContentsMargins(32, 32, 32, 32);
    page->setSpacing(20);
    page->addWidget(new SectionHeading(
        QStringLiteral("Стандартные элементы"), QStringLiteral("Поля, флажки, списки, ползунки и меню в цветах темы")));
    auto *row = new QHBoxLayout;
    row->setSpacing(28);
    column(row, QStringLiteral("НА ФОНЕ ОКНА"))->addWidget(controls(QStringLiteral("window")));
    auto *card = new SurfaceCard(20);
    card->setObjectName(QStringLiteral("card"));
    card->contentLayout()->addWidget(controls(QStringLiteral("card")));
    column(row, QStringLiteral("НА КАРТОЧКЕ"))->addWidget(card);
    // row and its columns were filled before they belonged to any widget. Joining root's layout
    // makes root the parent of the titles, the control box and the card, so deleting the page
    // deletes them too.
    page->addLayout(row);
    page->addStretch(1);
    return root;
}

} // namespace Quorvel::Gallery
