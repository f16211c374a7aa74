#pragma once

#include "core/StoreParts.h"
#include "onboarding/OnboardingDraftRepository.h"
#include "onboarding/OnboardingDraftWorker.h"
#include "onboarding/OnboardingRecords.h"
#include "platform/OwnedTask.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quorvel {

class Clock;
class ClockTimer;
class FilePanelService;
class OnboardingWindowCapture;
class Preferences;

// The first-run wizard without its widgets: every answer, the six steps and the moves between
// them, the resumable draft, the preview the review step edits, and the hand-over to the store.
// The views read it and call its operations; it tells them through changed() and stepChanged().
// Every change of an answer hands the draft to be written (away from the interface thread); only
// the finish touches the library.
class OnboardingWizard : public QObject {
    Q_OBJECT

public:
    enum class Edge { leading, trailing };
    enum class FinishOutcome {
        ignored, // not on the last step, moving, or already finishing
        needsConfirmation, // a stored library would be replaced: ask first, then confirm
        refused, // the store said no; its message is in lastError, the draft stays
        completed,
    };

    static constexpr int lastStep = 5;
    // Navigation is refused for this long after a step change, while the steps slide.
    static constexpr std::chrono::milliseconds transitionLock { 360 };
    static const QStringList &stepLabels();
    // The answers of a wizard opened for the first time.
    static OnboardingDraft defaultAnswers();

    struct Services {
        Services(StoreParts store, Preferences &preferences, Clock &clock, OnboardingWindowCapture &capture)
            : store(store)
            , preferences(preferences)
            , clock(clock)
            , capture(capture)
        {
        }

        StoreParts store;
        Preferences &preferences;
        Clock &clock;
        OnboardingWindowCapture &capture;
        // The logo of a custom service: chosen in the image panel, copied into the icon folder (the
        // application's when empty).
        FilePanelService *filePanels = nullptr;
        QString iconFolder;
        // A new repository for every use; the application's draft file when left empty.
        std::function<OnboardingDraftRepository()> draftRepository;
    };

    explicit OnboardingWizard(Services services, QObject *parent = nullptr);
    ~OnboardingWizard() override;

    // The first showing: resets (and forgets the file) or restores the draft, then corrects the
    // browser to an installed one. Once per wizard; later calls do nothing. The draft is read away
    // from the interface thread: until it is in, the wizard shows its defaults and writes nothing,
    // and a draft that comes after the user has already answered something is not taken.
    void appear();
    bool hasAppeared() const { return m_appeared; }
    // Whether the draft file is still being read or written.
    bool isDraftBusy() const { return m_draft->isBusy(); }

    const OnboardingDraft &answers() const { return m_answers; }
    int step() const { return int(m_answers.step); }
    int furthestStep() const { return int(m_answers.furthestStep); }
    Edge navigationEdge() const { return m_edge; }
    bool isTransitioning() const { return m_transitioning; }
    bool isFinishing() const { return m_finishing; }
    bool isScanning() const { return m_scanning; }
    const std::optional<QString> &scanError() const { return m_scanError; }

    // Navigation: each refuses while a transition runs; the "from" step must be the one shown.
    void advance(int from);
    void goBack(int from);
    void jump(int target);
    bool canContinue() const;
    QString footerHint() const;

    QStringList customContextNames() const;
    OnboardingBuildRequest buildRequest() const;
    // What the builder makes of the answers now, unstored (the workspace step's live preview).
    OnboardingBuildResult livePreview() const;
    void preparePreview();

    // The hand-over. A stored library is replaced only after replacementConfirmed; the question
    // comes from replacementQuestion(). The store's save is awaited (the keyring may ask the user
    // for the first key meanwhile); a call while one waits is ignored. Ends with no answer when the
    // wizard or the store goes away meanwhile.
    OwnedTask<FinishOutcome> finish(bool replacementConfirmed = false);
    QString replacementQuestion() const;

    // Step 0.
    void setPath(OnboardingPath path);
    // The window path needs a capture of the selected browser; nothing when it can work.
    std::optional<QString> captureUnavailableReason() const;
    bool offersKeepExisting() const;
    // The library's modes that are not archived, in its order.
    QList<WorkMode> keptModes() const;
    QString keepExistingDetail() const;
    QList<BrowserKind> installedBrowsers() const;
    void setSelectedBrowser(BrowserKind browser);

    // Step 1.
    void toggleGoal(OnboardingGoal goal);

    // Step 2.
    void selectRole(ProfessionalRole role);
    void selectSpecialization(const QString &id);
    void setCustomRoleName(const QString &text);
    void setCustomSpecializationName(const QString &text);
    void setWorkdayStartHour(int hour);
    void setMonitorCount(int count);

    // Step 3: structure and names.
    void setConfigurationDepth(OnboardingConfigurationDepth depth);
    void setStructure(WorkspaceStructure structure);
    // The count the names stepper shows (projects or clients by the structure) and its bound.
    int contextCount() const;
    int contextCountBound() const;
    void setContextCount(int count);
    void setCustomContextText(const QString &text);
    void setIncludeStarterTabs(bool include);
    // Step 3: services.
    void toggleService(const QString &id);
    const QString &serviceSearch() const { return m_serviceSearch; }
    void setServiceSearch(const QString &text);
    QList<OnboardingService> filteredServices() const;
    // The services the starter tabs will come from: the ticked catalog ones (hidden by the search
    // or not) and every service of one's own.
    qsizetype chosenServiceCount() const;
    // Step 3: the custom-service form.
    const QString &customServiceName() const { return m_customServiceName; }
    const QString &customServiceURL() const { return m_customServiceURL; }
    const std::optional<QString> &customServiceIconPath() const { return m_customServiceIconPath; }
    // Why the last logo could not be kept; shown under the form, cleared by the next choice.
    const std::optional<QString> &customServiceError() const { return m_customServiceError; }
    void setCustomServiceName(const QString &text);
    void setCustomServiceURL(const QString &text);
    std::optional<QUrl> validCustomServiceURL() const;
    bool canAddCustomService() const;
    void addCustomService();
    void removeCustomService(const QUuid &id);
    // Opens the image panel and copies the chosen file into the icon folder.
    void chooseCustomServiceIcon();
    // Step 3: windows. The selected browser's windows replace the captured ones; a failure leaves
    // them and says why in scanError. A call while one runs does nothing; windows that come after
    // another browser was selected are not taken.
    OwnedTask<> scanWindows();
    void setWindowSelected(const QString &windowID, bool selected);
    void setWindowModeName(const QString &windowID, const QString &name);
    // The web tabs over every captured window, ticked or not.
    int capturedWebTabCount() const;

    // Step 4 (the user preferences of this step are written by the views' bindings).
    void setStrategy(SwitchingStrategy strategy);
    void setSleepAfterMinutes(int minutes);
    void setKeepGlobalTabs(bool keep);
    void setConfirmDistractions(bool confirm);

    // Step 5. On the keep-existing path the review shows the library as it stands and finishing keeps
    // it untouched, so nothing there can be edited: the edits below are ignored.
    bool previewIsEditable() const;
    void renamePreviewMode(const QUuid &modeID, const QString &name);
    void removePreviewMode(const QUuid &modeID);
    void movePreviewTab(const QUuid &tabID, const QUuid &targetModeID);
    void ensurePrimaryTab(qsizetype index);

Q_SIGNALS:
    // Any answer or flag changed.
    void changed();
    // The step shown changed; edge is where the new one comes in from.
    void stepChanged(int step, Quorvel::OnboardingWizard::Edge edge);
    // The stored draft came in and replaced the answers shown until then, its step included.
    void draftRestored();
    // The store took the result; emitted once.
    void completed();

private:
    void update(const std::function<void(OnboardingDraft &)> &change);
    void announce();
    void autosave();
    void resetDraft();
    void restoreDraft(const std::optional<OnboardingDraft> &loaded);
    void settleShownAnswers();
    // Whether an answer changed.
    bool correctBrowser();
    bool followLibrary();
    void moveTo(int target, Edge edge);
    bool windowPathIsOpen() const;

    LibraryState &m_library;
    StoreConnections &m_connections;
    OnboardingCompletion &m_completion;
    Preferences &m_preferences;
    Clock &m_clock;
    OnboardingWindowCapture &m_capture;
    FilePanelService *m_filePanels;
    QString m_iconFolder;
    std::unique_ptr<OnboardingDraftWorker> m_draft;
    // From the first showing until the stored draft is in: nothing is written meanwhile.
    bool m_restoring = false;
    bool m_answeredWhileRestoring = false;

    OnboardingDraft m_answers;
    // What the draft file was last compared with: an equal snapshot is not written again.
    OnboardingDraft m_lastSnapshot;
    Edge m_edge = Edge::trailing;
    bool m_transitioning = false;
    bool m_finishing = false;
    bool m_scanning = false;
    bool m_appeared = false;
    bool m_completed = false;
    std::optional<QString> m_scanError;
    QString m_serviceSearch;
    QString m_customServiceName;
    QString m_customServiceURL;
    std::optional<QString> m_customServiceIconPath;
    std::optional<QString> m_customServiceError;
    std::unique_ptr<ClockTimer> m_unlock;
};

} // namespace Quorvel
