/*
 * Keeps a mode's draft, inside a model, together with the controls that edit it. Each make
 * function builds one part of the sheet and sets the pointers belonging to it, so those stay null
 * until the constructor has called it. The refresh functions carry state the other way, from the
 * library or the draft into the controls. The accessors give out plain pointers to widgets owned
 * by the dialog, which must not be deleted by the caller or used after the dialog is gone.
 */
#pragma once

#include "core/StoreParts.h"
#include "model/Records.h"

#include <QDialog>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QScrollArea;

namespace Quorvel {

class AccentSwatch;
class LibraryState;
class MinuteStepper;
class ModeEditorModel;
class ModeEditorTabSection;
class ModeSymbolPicker;
class QuorvelButton;
class QuorvelSwitch;
class TokenLabel;

// The sheet in which one mode is edited in depth: a window-modal dialog over the main window with
// a header (Отмена, Сохранить), then the basics, focus policy and memory cards and the tab list.
// Only Сохранить writes the library; Отмена and Escape drop the draft.
class ModeEditorView : public QDialog {
    Q_OBJECT

public:
    ModeEditorView(const StoreParts &store, const WorkMode &mode, QWidget *parent = nullptr);

    ModeEditorModel *model() const { return m_model; }
    ModeEditorTabSection *tabSection() const { return m_tabs; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *goalField() const { return m_goal; }
    ModeSymbolPicker *symbolPicker() const { return m_symbol; }
    QComboBox *strategyPicker() const { return m_strategy; }
    QComboBox *parentPicker() const { return m_parent; }
    TokenLabel *parentExplanation() const { return m_parentExplanation; }
    const QList<AccentSwatch *> &swatches() const { return m_swatches; }
    QuorvelSwitch *autoplaySwitch() const { return m_autoplay; }
    QuorvelSwitch *limitSwitch() const { return m_limitSwitch; }
    MinuteStepper *limitStepper() const { return m_limit; }
    MinuteStepper *sleepStepper() const { return m_sleep; }
    QuorvelSwitch *keepCoreSwitch() const { return m_keepCore; }
    QuorvelSwitch *archiveOnExitSwitch() const { return m_archiveOnExit; }
    QuorvelButton *saveButton() const { return m_save; }
    QAbstractButton *cancelButton() const { return m_cancel; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeHeader();
    QWidget *makeBasicsCard();
    QWidget *makeFocusCard();
    QWidget *makeMemoryCard();
    // Rebuilds the parent picker from the library; runs again whenever the library reports a
    // change.
    void refreshParents();
    void refreshFromDraft();
    // Called after a tab was added, to scroll the address field back into sight.
    void keepAddFieldInView();
    void save();

    LibraryState &m_library;
    // Owned by the dialog as its child object; the tab section edits the same draft through it.
    ModeEditorModel *m_model;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_goal = nullptr;
    ModeSymbolPicker *m_symbol = nullptr;
    QComboBox *m_strategy = nullptr;
    QComboBox *m_parent = nullptr;
    TokenLabel *m_parentExplanation = nullptr;
    // Filled in the order of the palette, one entry for each colour on offer.
    QList<AccentSwatch *> m_swatches;
    QuorvelSwitch *m_autoplay = nullptr;
    QuorvelSwitch *m_limitSwitch = nullptr;
    MinuteStepper *m_limit = nullptr;
    MinuteStepper *m_sleep = nullptr;
    QuorvelSwitch *m_keepCore = nullptr;
    QuorvelSwitch *m_archiveOnExit = nullptr;
    ModeEditorTabSection *m_tabs = nullptr;
    QuorvelButton *m_save = nullptr;
    QAbstractButton *m_cancel = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace Quorvel
