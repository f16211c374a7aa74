#pragma once

#include "core/StoreParts.h"
#include "model/Records.h"
#include "ui/screens/modes/ModeEditorView.h"
#include "ui/shell/FeaturePage.h"

#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QUuid>

#include <optional>

class QVBoxLayout;

namespace Quorvel {

class GlobalKeys;
class ModeShortcutRegistration;
class ModeListRow;
class ModeOverviewCard;
class ModePolicyCard;
class QuorvelButton;
struct ScreenContext;

// The modes library: every mode as a tree on the left, the selected mode's overview and policies
// on the right. It keeps only the selection; every change is one store call.
class ModesView : public FeaturePage {
    Q_OBJECT

public:
    // keys and registration decide which mode keys the overview shows (see ScreenContext).
    explicit ModesView(const StoreParts &store, const GlobalKeys *keys = nullptr,
        const ModeShortcutRegistration *registration = nullptr, QWidget *parent = nullptr);

    const std::optional<QUuid> &selectedModeID() const { return m_selectedModeID; }
    void select(const QUuid &modeID);
    // The mode the overview shows.
    const WorkMode &selected() const;

    QList<ModeListRow *> rows() const;
    ModeListRow *row(const QUuid &modeID) const { return m_rows.value(modeID); }
    ModeOverviewCard *overview() const { return m_overview; }
    QList<ModePolicyCard *> policyCards() const { return m_policies; }
    QuorvelButton *importButton() const { return m_import; }
    QuorvelButton *createButton() const { return m_create; }
    // The sheet and the confirmation while they are open.
    ModeEditorView *editor() const { return m_editor; }
    QMessageBox *deleteConfirmation() const { return m_confirmation; }

    void openEditor();
    void confirmDeletion(const WorkMode &mode);

private:
    void refresh();
    void moveByKeyboard(const QUuid &modeID, int offset);
    void stepFocus(const QUuid &modeID, int offset);
    void placeTabStop();

    StoreParts m_store;
    std::optional<QUuid> m_selectedModeID;
    // The row that Tab enters the list at: the one focused last.
    std::optional<QUuid> m_entryModeID;
    QuorvelButton *m_import;
    QuorvelButton *m_create;
    QVBoxLayout *m_rowsLayout;
    QHash<QUuid, ModeListRow *> m_rows;
    ModeOverviewCard *m_overview;
    QList<ModePolicyCard *> m_policies;
    QPointer<ModeEditorView> m_editor;
    QPointer<QMessageBox> m_confirmation;
};

} // namespace Quorvel
