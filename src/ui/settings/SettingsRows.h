#pragma once

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace Quorvel {

class QuorvelSwitch;
class SurfaceCard;
class TokenLabel;

// A row's title over its detail line; both wrap and show exactly the text given. Also the label
// of the picker, slider and button rows.
class SettingTitle : public QWidget {
    Q_OBJECT

public:
    SettingTitle(const QString &title, const QString &detail, QWidget *parent = nullptr);

    QString title() const;
    QString detail() const;
    void setDetail(const QString &detail);

private:
    TokenLabel *m_title;
    TokenLabel *m_detail;
};

// A title and detail with a switch at the trailing edge; the switch reads the title as its name
// and the detail as its description. What flipping it does is the caller's.
class SettingToggle : public QWidget {
    Q_OBJECT

public:
    SettingToggle(const QString &title, const QString &detail, QWidget *parent = nullptr);

    QuorvelSwitch *toggle() const { return m_toggle; }
    SettingTitle *label() const { return m_label; }

private:
    SettingTitle *m_label;
    QuorvelSwitch *m_toggle;
};

// A title and detail with the fixed "Всегда включено" badge: behaviour that cannot be turned off.
class SettingInvariant : public QWidget {
    Q_OBJECT

public:
    SettingInvariant(const QString &title, const QString &detail, QWidget *parent = nullptr);

    static QString badgeText() { return QStringLiteral("Всегда включено"); }

private:
    SettingTitle *m_label;
};

// One titled group of a section: the title upper-cased above a card whose rows stand 20 apart
// (scaled by the density, like the card's padding).
class SettingsGroup : public QWidget {
    Q_OBJECT

public:
    explicit SettingsGroup(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void addRow(QWidget *row);
    void addRow(QLayout *row);
    // Rows placed by the group's owner (lists that change with the store).
    QVBoxLayout *rows() const { return m_rows; }

protected:
    bool event(QEvent *event) override;

private:
    void applyDensity();

    QString m_title;
    QVBoxLayout *m_layout;
    SurfaceCard *m_card;
    QVBoxLayout *m_rows;
};

// A label at the leading edge and a control at the trailing edge, centred vertically; a width of
// 0 leaves the control at its own size.
QWidget *controlRow(SettingTitle *label, QWidget *control, int controlWidth = 0);

// Shows a value the store publishes on a switch and asks the store to change it. The switch never
// keeps a state of its own: right after the request, and whenever the store announces a change,
// it shows what the store holds, so a refused or pending change springs back at once and a late
// answer moves it when it comes.
template<typename Object, typename Signal>
void bindToStore(QAbstractButton *toggle, Object *store, Signal changed, std::function<bool()> read,
    std::function<void(bool)> request)
{
    const auto show = [toggle, read] {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(read());
    };
    toggle->setCheckable(true);
    show();
    QObject::connect(store, changed, toggle, show);
    QObject::connect(toggle, &QAbstractButton::clicked, toggle, [show, request](bool checked) {
        request(checked);
        show();
    });
}

} // namespace Quorvel
