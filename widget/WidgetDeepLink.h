#pragma once

#include <QString>

namespace Quorvel {

class ProcessLauncher;

// The one link the widget ever opens.
namespace WidgetDeepLink {

QString url();

// Starts the application beside the widget's program with the link, or hands the link to the
// desktop's opener when the application is not there. True when a program was started.
bool open(ProcessLauncher &launcher, const QString &programFolder);

} // namespace WidgetDeepLink

} // namespace Quorvel
