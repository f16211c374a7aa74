#pragma once

#include "onboarding/OnboardingRecords.h"
#include "platform/OwnedTask.h"
#include "ui/onboarding/OnboardingBackdrop.h"
#include "ui/shell/ScreenContext.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>

class QLabel;
class QScrollArea;

namespace Quorvel {

class ClockTimer;
class FilePanelService;
class OnboardingRail;
class OnboardingStep;
class OnboardingWindowCapture;
class OnboardingWizard;
class QuorvelButton;
class StepHost;
class TokenLabel;

// The first-run wizard's window content: header, the step rail, the current step in a scrolling
// area, and the footer with the moves. Everything it shows comes from its OnboardingWizard.
class OnboardingView : public QWidget {
    Q_OBJECT

public:
    // The desktop's services unless given: the capture through the extension and the file dialogs.
    struct Services {
        OnboardingWindowCapture *capture = nullptr;
        FilePanelService *filePanels = nullptr;
    };

    static constexpr int preferredMinimumWidth = 1060;
    static constexpr int preferredMinimumHeight = 720;
    static constexpr int barHeight = 70;

    explicit OnboardingView(const ScreenContext &context, QWidget *parent = nullptr);
    OnboardingView(const ScreenContext &context, Services services, QWidget *parent = nullptr);
    ~OnboardingView() override;

    OnboardingWizard &wizard() const { return *m_wizard; }
    OnboardingStep *currentStep() const { return m_step; }
    OnboardingRail *rail() const { return m_rail; }
    QScrollArea *contentArea() const { return m_scroll; }
    QuorvelButton *backButton() const { return m_back; }
    QuorvelButton *primaryButton() const { return m_primary; }
    TokenLabel *footerHint() const { return m_hint; }
    // The question before a stored library is replaced, while it is open.
    QMessageBox *replacementDialog() const { return m_dialog; }

    QSize minimumSizeHint() const override;
    // Where the backdrop's breathing stands, 0 to 1: it eases in and out between the two over 8 s
    // each way, for as long as the wizard is shown; it stays at 0 under reduced motion.
    qreal backdropPhase() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void showStep(int step, bool animated);
    void refresh();
    void focusFirstControl();
    void pressPrimary();
    // The wizard's finish, awaited; a stored library to replace asks the user first.
    OwnedTask<> finishOrAsk();
    void askBeforeReplacing();
    void fitIntoScreen();
    void breathe();
    void breatheOn();
    void followBreath(qreal phase);
    bool isDark() const;

    ScreenContext m_context;
    std::unique_ptr<OnboardingWindowCapture> m_ownCapture;
    std::unique_ptr<FilePanelService> m_ownPanels;
    std::unique_ptr<OnboardingWizard> m_wizard;
    OnboardingRail *m_rail;
    QScrollArea *m_scroll;
    StepHost *m_host;
    OnboardingStep *m_step = nullptr;
    int m_shownStep = -1;
    // A step change under way was asked for from the keyboard.
    bool m_byKeyboard = false;
    // The footer button that changes the step now, pressed from the keyboard: the keyboard stays on
    // it, so that pressing again goes on the same way.
    QuorvelButton *m_stepButton = nullptr;
    TokenLabel *m_counter;
    QuorvelButton *m_back;
    TokenLabel *m_hint;
    QuorvelButton *m_primary;
    QPointer<QMessageBox> m_dialog;
    OnboardingBackdrop m_backdrop;
    // The breathing's next look, on the context's clock, while it runs; and when it began.
    std::unique_ptr<ClockTimer> m_breath;
    std::chrono::milliseconds m_breathStart {};
    // What is drawn: the page repaints a shape only once its drawing has moved two pixels, and
    // between two such moments nothing wakes up, which keeps the idle wizard well under 3 % of a
    // core (bench_onboarding_backdrop).
    OnboardingBackdrop::Phases m_drawn;
    // The answers the step showed last, to tell which changed.
    OnboardingDraft m_shownAnswers;
};

} // namespace Quorvel
