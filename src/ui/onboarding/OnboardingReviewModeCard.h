#pragma once

#include "model/Records.h"

#include <QList>
#include <QUuid>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace Quorvel {

class IconButton;
class OnboardingLineEdit;
class OnboardingWizard;
class TokenLabel;

// One preview mode on the review step: its name to edit, its figures, a button that drops it, and
// its tabs as chips that can be dragged onto another mode's card. The whole card takes drops.
// Shown read-only, it offers none of these edits. The chip row scrolls sideways under the ordinary
// wheel and follows the keyboard focus.
class ReviewModeCard : public QWidget {
    Q_OBJECT
public:
    ReviewModeCard(OnboardingWizard &wizard, const QUuid &modeID, QWidget *parent = nullptr);
    void show(const WorkMode &mode, bool removable, bool editable);

    const QUuid &modeID() const { return m_modeID; }
    OnboardingLineEdit *nameField() const { return m_name; }
    IconButton *removeButton() const { return m_remove; }
    TokenLabel *detail() const { return m_detail; }
    // The chips in tab order, and the row that scrolls them.
    QList<QWidget *> chips() const;
    QScrollArea *chipArea() const { return m_chipArea; }

    // The drag payload of a tab: its identifier in upper-case text.
    static QString dragText(const QUuid &tabID);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    OnboardingWizard &m_wizard;
    QUuid m_modeID;
    QString m_symbol;
    OnboardingLineEdit *m_name;
    TokenLabel *m_detail;
    IconButton *m_remove;
    QScrollArea *m_chipArea;
    QHBoxLayout *m_chipRow;
    QList<QUuid> m_shownTabs;
    bool m_editable = true;
    // Chips replaced during a drag, deleted once it is over.
    QList<QWidget *> m_retired;
};

} // namespace Quorvel
