#pragma once

#include "ui/settings/SettingsSections.h"

#include "ui/settings/SettingsSection.h"
#include "ui/shell/ScreenContext.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace Quorvel {

class AppStore;

class ButtonFeedback;

class ErrorBanner;
class SettingsGroup;
class ToastView;
class TokenLabel;

// One entry of the section list: the section's symbol and title, filled when it is the one shown.
class SettingsSectionEntry : public QAbstractButton {
    Q_OBJECT

public:
    SettingsSectionEntry(SettingsSection section, QWidget *parent = nullptr);

    SettingsSection section() const { return m_section; }
    QSize sizeHint() const override;
    // Drawn with a focus ring while the list it belongs to has the keyboard.
    void setShowsFocus(bool shows);

    static constexpr int entryHeight = 36;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    SettingsSection m_section;
    ButtonFeedback *m_feedback;
    bool m_showsFocus = false;
};

// The window's left column: the wordmark and one entry per section. It takes the keyboard as one
// stop: Up and Down (and Home and End) move through the sections.
class SettingsSectionList : public QWidget {
    Q_OBJECT

public:
    static constexpr int listWidth = 216;

    explicit SettingsSectionList(QWidget *parent = nullptr);

    void setSelection(SettingsSection section);
    SettingsSection selection() const { return m_selection; }
    QList<SettingsSectionEntry *> entries() const { return m_entries; }

Q_SIGNALS:
    void sectionChosen(SettingsSection section);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void choose(SettingsSection section);

    QList<SettingsSectionEntry *> m_entries;
    SettingsSection m_selection = SettingsSection::general;
};

// The settings window: the section list, and the selected section's groups in a scrolling column
// at most 620 wide. It opens on "Основные" with an empty passphrase, deletes itself when closed,
// and closes with Ctrl+W or Escape. Changes apply at once; the store's messages show over the column.
class SettingsRootView : public QWidget {
    Q_OBJECT

public:
    static constexpr int columnWidth = 620;
    static constexpr int defaultWidth = 940;
    static constexpr int defaultHeight = 680;

    SettingsRootView(AppStore &store, const ScreenContext &context, QWidget *parent = nullptr);
    ~SettingsRootView() override;

    SettingsSection selection() const { return m_selection; }
    // Replaces the right pane with the section's title and groups.
    void select(SettingsSection section);

    SettingsSectionList *sectionList() const { return m_list; }
    QScrollArea *scrollArea() const { return m_scroll; }
    ToastView *toastView() const { return m_toast; }
    // The column of the section shown: its title, then its groups.
    QWidget *column() const { return m_column; }
    QString heading() const;
    QList<SettingsGroup *> groups() const { return m_groups; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<SettingsGroup *> buildGroups(SettingsSection section);
    void applyDensity();
    void followNotices();
    void placeNotices();
    // Keeps the band under the column where the message shows as tall as the message needs.
    void makeRoomForToast();

    // The store's notices: the banner and the messages of the moment.
    AppStore &m_store;
    ScreenContext m_context;
    SettingsSection m_selection = SettingsSection::general;
    // Typed in the backup section; lives only as long as the window and is never written anywhere.
    BackupPassphrase m_backupPassphrase;
    SettingsSectionList *m_list;
    QScrollArea *m_scroll;
    QVBoxLayout *m_pageLayout;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_columnLayout = nullptr;
    TokenLabel *m_heading = nullptr;
    QList<SettingsGroup *> m_groups;
    ToastView *m_toast;
    // Below the column while a message shows, so that it covers none of the controls.
    QSpacerItem *m_toastBand;
    ErrorBanner *m_banner;
    QObject *m_wheelGuard;
};

} // namespace Quorvel
