#pragma once

#include "ui/screens/automations/AutomationRuleFields.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Quorvel {

class AutomationEngine;
class IdleTime;
class LibraryState;
class QuorvelButton;
class StepSpinBox;

// The sheet that creates one automation rule: a name, one of three triggers with its parameters,
// an optional target mode and whether the rule asks first. "Создать" hands the rule to the store
// and closes; nothing is checked. Window-modal, 500 wide, new at each opening.
class AutomationEditorView : public QDialog {
    Q_OBJECT

public:
    // Where idleTime has no source, the idle trigger says that its rules cannot run here.
    AutomationEditorView(
        LibraryState &library, AutomationEngine &automations, QWidget *parent, const IdleTime *idleTime = nullptr);

    static constexpr int fixedWidth = 500;

    // What the fields hold now.
    AutomationRuleFields fields() const;

    QLineEdit *titleField() const { return m_title; }
    QComboBox *triggerPicker() const { return m_trigger; }
    QComboBox *targetPicker() const { return m_target; }
    QLineEdit *domainField() const { return m_domain; }
    QLineEdit *pathField() const { return m_path; }
    QLineEdit *sourceField() const { return m_source; }
    StepSpinBox *hourStepper() const { return m_hour; }
    StepSpinBox *minuteStepper() const { return m_minute; }
    StepSpinBox *idleStepper() const { return m_idle; }
    QCheckBox *approvalToggle() const { return m_approval; }
    // Under the idle trigger's field where the session tells no idle time; none elsewhere.
    QWidget *idleUnavailableNote() const { return m_idleUnavailable; }
    QuorvelButton *cancelButton() const { return m_cancel; }
    QuorvelButton *createButton() const { return m_create; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTriggerParameters();
    void reloadModes();
    void create();

    LibraryState &m_library;
    AutomationEngine &m_automations;
    QLineEdit *m_title;
    QComboBox *m_trigger;
    QComboBox *m_target;
    QWidget *m_domainFields;
    QWidget *m_timeFields;
    QWidget *m_idleFields;
    QLineEdit *m_domain;
    QLineEdit *m_path;
    QLineEdit *m_source;
    StepSpinBox *m_hour;
    StepSpinBox *m_minute;
    StepSpinBox *m_idle;
    QCheckBox *m_approval;
    QWidget *m_idleUnavailable = nullptr;
    QuorvelButton *m_cancel;
    QuorvelButton *m_create;
};

} // namespace Quorvel
