#pragma once

#include "ui/onboarding/OnboardingStep.h"

#include "onboarding/OnboardingEnums.h"

#include <QList>
#include <QPointer>

#include <optional>
#include <utility>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace Quorvel {

class LivePreviewCard;
class OnboardingChoiceCard;
class OnboardingStepper;
class OnboardingToggleRow;
class QuorvelButton;
class ServicesSection;
class TokenLabel;

// Step 3: one screen per path. The automatic screen chooses depth, structure, names, services and
// shows the live preview; the window screen captures and names browser windows; the manual screen
// only the structure and names; the keep-existing screen lists the library that stays.
class WorkspaceStep : public OnboardingStep {
    Q_OBJECT
public:
    WorkspaceStep(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh() override;

    OnboardingPath shownPath() const { return m_path; }
    QPlainTextEdit *namesEditor() const { return m_names; }
    OnboardingStepper *namesStepper() const { return m_count; }
    ServicesSection *services() const { return m_services; }
    LivePreviewCard *preview() const { return m_preview; }
    QuorvelButton *scanButton() const { return m_scanButton; }
    TokenLabel *scanNote() const { return m_scanNote; }
    QWidget *windowList() const { return m_windowList; }

private:
    void buildAutomatic();
    void buildWindows();
    void buildManual();
    void buildExisting();
    void addStructurePicker();
    void addNamesEditor();
    void refreshWindows();

    OnboardingPath m_path;
    QList<std::pair<OnboardingConfigurationDepth, OnboardingChoiceCard *>> m_depths;
    QList<std::pair<WorkspaceStructure, OnboardingChoiceCard *>> m_structures;
    QWidget *m_namesBlock = nullptr;
    TokenLabel *m_namesCaption = nullptr;
    TokenLabel *m_countLabel = nullptr;
    OnboardingStepper *m_count = nullptr;
    QPlainTextEdit *m_names = nullptr;
    OnboardingToggleRow *m_starterTabs = nullptr;
    ServicesSection *m_services = nullptr;
    LivePreviewCard *m_preview = nullptr;
    // The scan row (automatic) or the capture card and list (windows).
    QuorvelButton *m_scanButton = nullptr;
    TokenLabel *m_scanSubtitle = nullptr;
    TokenLabel *m_scanNote = nullptr;
    QWidget *m_emptyCard = nullptr;
    QWidget *m_windowList = nullptr;
    QVBoxLayout *m_windowRows = nullptr;
    QStringList m_shownWindows;
    QWidget *m_existingCard = nullptr;
    QVBoxLayout *m_existingRows = nullptr;
    bool m_showing = false;
    // A capture started from the keyboard is running: the step holds the keyboard for its outcome.
    bool m_keyboardAwaitsWindows = false;
};

} // namespace Quorvel
