// A laptop screen of 1366×768 less its panel: this program's display is 1366×700.

#include "WizardScreen.h"

#include "ui/design/QuorvelButton.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// The offscreen platform's description of the screen. Set before the application starts (the test
// support keeps a platform that is already chosen); the file is removed when the program ends, the
// listing of its cases included.
struct ScreenFile {
    const QString path
        = QDir::tempPath() + QStringLiteral("/quorvel-fit-screen-%1.json").arg(QCoreApplication::applicationPid());
    ScreenFile()
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 700,
                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        qputenv("QT_QPA_PLATFORM", QFile::encodeName(QStringLiteral("offscreen:configfile=") + path));
    }
    ~ScreenFile() { QFile::remove(path); }
};
const ScreenFile screenFile;
const bool smallScreen = QFile::exists(screenFile.path);

} // namespace

TEST(OnboardingFit, TheWizardFitsALaptopScreen)
{
    ASSERT_TRUE(smallScreen);
    WizardScreen screen;
    screen.open(std::nullopt, QSize(1240, 820));
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1366, 700));
    // The window gives way to the screen; the wizard asks for no more than there is.
    EXPECT_LE(screen.shell->height(), 700);
    EXPECT_LE(screen.view()->minimumSizeHint().height(), 700);
    EXPECT_LE(screen.view()->rail()->minimumSizeHint().height(), 400);

    screen.walkTo(5);
    QuorvelButton *finish = screen.view()->primaryButton();
    const QRect footer(finish->mapTo(screen.shell.get(), QPoint(0, 0)), finish->size());
    EXPECT_TRUE(screen.shell->rect().contains(footer)) << footer.bottom();
    EXPECT_TRUE(finish->isVisible());

    // The review scrolls to its end: its last line comes into view.
    QScrollArea *area = screen.view()->contentArea();
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QWidget *step = area->widget();
    const int bottom = step->mapTo(area->viewport(), QPoint(0, step->height())).y();
    EXPECT_LE(bottom, area->viewport()->height());
}
