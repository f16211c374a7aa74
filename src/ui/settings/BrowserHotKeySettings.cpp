// The "Браузеры" and "Горячие клавиши" sections: following the browser in front, choosing the
// browser, and the keys that switch to the modes. Both lists follow the store as it changes.

#include "ui/settings/SettingsRows.h"
#include "ui/settings/SettingsSections.h"

#include "core/connections/StoreConnections.h"
#include "core/library/LibraryState.h"
#include "core/services/ModeShortcutRegistration.h"
#include "model/BoundedText.h"
#include "platform/GlobalKeys.h"
#include "platform/Preferences.h"
#include "ui/PreferenceBinding.h"
#include "ui/SessionLimits.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/ContinuousShape.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/QuorvelSwitch.h"
#include "ui/design/SymbolGlyph.h"
#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolCatalog.h"
#include "ui/design/assets/SymbolImages.h"

#include <QHBoxLayout>
#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QtMath>

namespace Quorvel {

namespace {

// One browser: its logo and name, whether it was found, and the button that chooses it.
class BrowserRow : public QWidget {
public:
    BrowserRow(BrowserKind kind, StoreConnections &connections)
        : m_status(new TokenLabel(QString(), QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary))
        , m_choose(new QuorvelButton(QStringLiteral("Выбрать"), QuorvelButton::Kind::secondary))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(new BrandIconView(kind, 18, 32));
        layout->addWidget(
            new TokenLabel(displayName(kind), QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary));
        layout->addStretch(1);
        layout->addWidget(m_status);
        layout->addWidget(m_choose);
        // One width for both labels, so the status column stays in line when the choice moves.
        int widest = 0;
        for (const QString &label : { QStringLiteral("Выбран"), QStringLiteral("Выбрать") }) {
            m_choose->setText(label);
            widest = std::max(widest, m_choose->sizeHint().width());
        }
        m_choose->setMinimumWidth(widest);
        m_choose->setAccessibleDescription(displayName(kind));
        QObject::connect(m_choose, &QAbstractButton::clicked, &connections,
            [&connections, kind] { connections.selectBrowser(kind); });
    }

    void show(const BrowserConnection &connection)
    {
        m_status->setText(connection.isInstalled ? QStringLiteral("Обнаружен") : QStringLiteral("Не установлен"));
        m_choose->setText(connection.isSelected ? QStringLiteral("Выбран") : QStringLiteral("Выбрать"));
        m_choose->updateGeometry();
        m_choose->setEnabled(connection.isInstalled && !connection.isSelected);
    }

private:
    TokenLabel *m_status;
    QuorvelButton *m_choose;
};

// The browsers the store knows that exist on Linux, one row each in the store's order. Rows are
// kept by browser, so a refresh changes their texts in place and the keyboard stays where it was.
class BrowserList : public QWidget {
public:
    explicit BrowserList(StoreConnections &connections)
        : m_connections(connections)
        , m_layout(new QVBoxLayout(this))
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(12);
        QObject::connect(&connections, &StoreConnections::connectionsChanged, this, [this] { follow(); });
        follow();
    }

private:
    void follow()
    {
        QList<BrowserConnection> connections = m_connections.connections();
        connections.removeIf([](const BrowserConnection &each) { return !existsOnLinux(each.kind); });
        QList<BrowserKind> kinds;
        for (const BrowserConnection &each : connections)
            kinds.append(each.kind);
        if (kinds != m_kinds) {
            qDeleteAll(m_rows);
            m_rows.clear();
            for (const BrowserKind kind : std::as_const(kinds)) {
                auto *row = new BrowserRow(kind, m_connections);
                m_rows.insert(kind, row);
                m_layout->addWidget(row);
            }
            m_kinds = kinds;
        }
        for (const BrowserConnection &each : connections)
            m_rows.value(each.kind)->show(each);
    }

    StoreConnections &m_connections;
    QVBoxLayout *m_layout;
    QList<BrowserKind> m_kinds;
    QHash<BrowserKind, BrowserRow *> m_rows;
};

// A mode's key combination in the monospaced face, on a small tile.
class KeyCap : public QWidget {
public:
    explicit KeyCap(const QString &text)
        : m_label(new TokenLabel(text, QuorvelType::mono(13), TokenLabel::Colour::primary))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(7, 7, 7, 7);
        layout->addWidget(m_label);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setAccessibleName(text);
    }

    QString text() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ContinuousShape::roundedRect(QRectF(rect()), 7), Theme::paletteFor(this).backgroundTertiary);
    }

    bool event(QEvent *event) override
    {
        if (Theme::isLookChange(event))
            update();
        return QWidget::event(event);
    }

private:
    TokenLabel *m_label;
};

// The modes that are not archived, in library order, with the key the store gave each. Where
// the session has no global keys, the list says so first and shows, in place of each key, the
// command a shortcut added by hand in the desktop's keyboard settings would run. Where the desktop's
// keyboard settings can be written (GNOME), a button writes the mode keys there at the user's
// word, and the modes whose entry is there show its key again: that key works.
class HotKeyList : public QWidget {
public:
    HotKeyList(LibraryState &library, const GlobalKeys *keys, ModeShortcutRegistration *registration)
        : m_library(library)
        , m_keys(keys)
        , m_registration(registration)
        , m_layout(new QVBoxLayout(this))
        , m_rows(new QVBoxLayout)
    {
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(12);
        m_rows->setSpacing(12);
        if (registration) {
            // Kept while the rows are built again, so the keyboard stays on it.
            m_addLine = new QWidget;
            auto *line = new QHBoxLayout(m_addLine);
            line->setContentsMargins(0, 0, 0, 0);
            auto *add = new QuorvelButton(
                QStringLiteral("Добавить в настройки клавиатуры GNOME"), QuorvelButton::Kind::secondary);
            add->setObjectName(QStringLiteral("registerDesktopShortcuts"));
            QObject::connect(add, &QAbstractButton::clicked, registration, &ModeShortcutRegistration::registerAll);
            line->addWidget(add);
            line->addStretch(1);
            m_addLine->hide();
            m_layout->addWidget(m_addLine);
        }
        m_layout->addLayout(m_rows);
        QObject::connect(&library, &LibraryState::stateChanged, this, [this] { follow(); });
        if (keys)
            QObject::connect(keys, &GlobalKeys::availabilityChanged, this, [this] { follow(); });
        if (registration)
            QObject::connect(registration, &ModeShortcutRegistration::registeredChanged, this, [this] { follow(); });
        follow();
    }

private:
    struct Shown {
        QUuid id;
        QString name;
        QString symbol;
        QString shortcut;
        // The key of the mode's entry in the desktop's keyboard settings; empty without one.
        QString registeredKeys;
        bool operator==(const Shown &) const = default;
    };

    void follow()
    {
        QHash<QUuid, QString> registered;
        if (m_registration) {
            for (const DesktopShortcuts::Shortcut &each : m_registration->registered())
                registered.insert(each.modeID, each.keys);
        }
        QList<Shown> shown;
        for (const WorkMode &mode : m_library.state().modes) {
            if (!mode.isArchived)
                shown.append(
                    { mode.id, boundedText(mode.name), mode.symbol, mode.shortcut, registered.value(mode.id) });
        }
        const bool unavailable = SessionLimits::hotKeysUnavailable(m_keys);
        // Every mode with a key has its entry, with that key.
        bool allRegistered = true;
        if (m_registration) {
            for (const DesktopShortcuts::Shortcut &each : m_registration->wanted())
                allRegistered = allRegistered && registered.value(each.modeID) == each.keys;
        }
        if (m_addLine)
            m_addLine->setVisible(unavailable && !allRegistered);
        if (unavailable != m_unavailable) {
            delete m_notice;
            m_notice = nullptr;
            if (unavailable) {
                m_notice = new SettingTitle(QStringLiteral("Недоступны в этом сеансе"),
                    m_registration ? SessionLimits::hotKeysDesktopSettingsReason()
                                   : SessionLimits::hotKeysUnavailableReason());
                m_notice->setObjectName(QStringLiteral("hotKeysUnavailable"));
                m_layout->insertWidget(0, m_notice);
            }
        }
        // The rows hold nothing the keyboard can reach, so they are simply built again.
        if (shown == m_shown && unavailable == m_unavailable)
            return;
        m_shown = shown;
        m_unavailable = unavailable;
        while (QLayoutItem *item = m_rows->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Shown &mode : std::as_const(m_shown))
            m_rows->addWidget(row(mode, m_unavailable));
    }

    static QWidget *row(const Shown &mode, bool keysUnavailable)
    {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // Mode symbols are free text: one the catalogue does not know shows no image at all, and
        // an empty place of the same size (a widget, so the row's spacing follows it as it follows
        // a symbol) keeps its name in line with the others.
        if (SymbolCatalog::shared().contains(mode.symbol)) {
            layout->addWidget(new SymbolGlyph(mode.symbol, 13, &QuorvelPalette::textPrimary));
        } else {
            auto *place = new QWidget;
            const int edge = qCeil(SymbolImages::edgeForPointSize(13));
            place->setFixedSize(edge, edge);
            layout->addWidget(place);
        }
        auto *name = new TokenLabel(mode.name, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::primary);
        name->setWordWrap(true);
        if (!keysUnavailable || !mode.registeredKeys.isEmpty()) {
            layout->addWidget(name, 1);
            layout->addWidget(new KeyCap(keysUnavailable ? mode.registeredKeys : mode.shortcut), 0, Qt::AlignVCenter);
            return row;
        }
        // The command under the name, selectable so that it can be copied into the desktop's
        // keyboard settings.
        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        texts->addWidget(name);
        auto *command = new TokenLabel(
            SessionLimits::switchCommand(mode.id), QuorvelType::mono(12), TokenLabel::Colour::secondary);
        command->setObjectName(QStringLiteral("switchCommand"));
        command->setWordWrap(true);
        command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texts->addWidget(command);
        layout->addLayout(texts, 1);
        return row;
    }

    LibraryState &m_library;
    const GlobalKeys *m_keys;
    ModeShortcutRegistration *m_registration;
    QVBoxLayout *m_layout;
    QVBoxLayout *m_rows;
    SettingTitle *m_notice = nullptr;
    QWidget *m_addLine = nullptr;
    QList<Shown> m_shown;
    bool m_unavailable = false;
};

} // namespace

QList<SettingsGroup *> browserSettingsGroups(const ScreenContext &context)
{
    auto *detection = new SettingsGroup(QStringLiteral("Автоопределение"));
    auto *follow = new SettingToggle(QStringLiteral("Следовать за активным браузером"),
        QStringLiteral("Quorvel сам выбирает Firefox или Chromium-браузер, когда его окно выходит на передний план."));
    PreferenceBinding::bindSwitch(follow->toggle(), context.preferences, PreferenceKeys::autoDetectBrowser);
    detection->addRow(follow);

    auto *active = new SettingsGroup(QStringLiteral("Активный браузер"));
    active->addRow(new BrowserList(context.store.connections));
    return { detection, active };
}

QList<SettingsGroup *> hotKeySettingsGroups(const ScreenContext &context)
{
    auto *keys = new SettingsGroup(QStringLiteral("Глобальные сочетания клавиш"));
    keys->addRow(new HotKeyList(context.store.library, context.globalKeys, context.shortcutRegistration));
    return { keys };
}

} // namespace Quorvel
