#pragma once

#include "onboarding/OnboardingRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Quorvel {

// The names and symbols the window-choice step proposes for captured windows, from the windows'
// tabs, the chosen role and the selected browser alone.
namespace OnboardingWindowNaming {

// Handed out in capture order, starting over after the sixth.
const QStringList &symbols();

// The role's title for work tools, "Материалы" for reference sites, "Личное" for leisure ones
// (keywords over every tab, groups in that order); otherwise the window's title cut to 34
// user-perceived characters; for an untitled window "Окно " and the browser's name.
QString suggestedName(const ChromeWindowSnapshot &window, ProfessionalRole role, BrowserKind browser);

// One selected draft per window, in capture order; a proposal made before gets " 2", " 3", ….
QList<OnboardingWindowDraft> windowDrafts(
    const QList<ChromeWindowSnapshot> &windows, ProfessionalRole role, BrowserKind browser);

} // namespace OnboardingWindowNaming

} // namespace Quorvel
