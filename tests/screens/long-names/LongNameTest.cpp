#include "ShellFixture.h"

#include "core/services/UpdateService.h"
#include "model/BoundedText.h"
#include "ui/screens/ScreenPages.h"
#include "ui/shell/CommandMenu.h"
#include "ui/shell/CommandPaletteView.h"
#include "ui/shell/MainShellView.h"
#include "ui/shell/MenuBarContent.h"
#include "ui/shell/MenuText.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

using namespace Quorvel;
using namespace QuorvelTest;

namespace {

// A text that may embed one bounded name in a fixed phrase around it.
constexpr qsizetype phraseRoom = 64;

// What a label shows, without the invisible break opportunities it may add to a long word.
QString shown(const QLabel &label)
{
    return label.text().remove(QChar(0x200B));
}

// Every label, tooltip and accessible name under root, with the widget's class for the message.
void expectBounded(QWidget *root, const char *where)
{
    SCOPED_TRACE(where);
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const char *kind = widget->metaObject()->className();
        if (const auto *label = qobject_cast<QLabel *>(widget)) {
            EXPECT_LE(shown(*label).size(), shownTextLimit) << kind;
        }
        // A tooltip or an accessible name may join a few bounded texts.
        EXPECT_LE(widget->toolTip().size(), 8 * shownTextLimit) << kind;
        EXPECT_LE(widget->accessibleName().size(), shownTextLimit + phraseRoom) << kind;
    }
}

} // namespace

TEST(LongModeName, AMegabyteNameComesInCutAndShowsWithinEveryPage)
{
    ShellFixture fixture;
    fixture.completeOnboarding();
    // As an older version let a template or a backup bring it: a whole megabyte with no break to
    // wrap at. The library keeps what an edit keeps, one run of 200 characters.
    const QString huge = QStringLiteral("Проект ") + QString(1 << 20, QChar(u'я'));
    const QString cut = huge.left(modeNameLimit);
    writeSealedState(twoModeLibrary(fixture.harness.clock.now(), huge));
    const std::unique_ptr<AppStore> store = fixture.harness.bootstrapped();
    ASSERT_EQ(store->activeMode().name, cut);
    EXPECT_EQ(store->toast(), QStringLiteral("Слишком длинные тексты сокращены: 2 текста"));

    UpdateService updates;
    MainShellView shell(*store, fixture.harness.preferences, fixture.harness.clock);
    fixture.theme.attach(&shell);
    shell.setPageFactory(screenPages(
        ScreenContext { *store, fixture.harness.preferences, fixture.harness.clock, fixture.theme, updates, {} }));
    shell.resize(1240, 820);
    shell.show();
    // Home (the hero and the mode tiles), the modes library's grid and the session screen.
    for (const int destination : { 0, 1, 2 }) {
        shell.sidebar()->items()[destination]->click();
        QCoreApplication::processEvents();
        const std::string where = shell.sidebar()->items()[destination]->text().toStdString();
        expectBounded(&shell, where.c_str());
        const QList<QLabel *> labels = shell.currentPage()->findChildren<QLabel *>();
        EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
            [&](const QLabel *label) { return label->isVisible() && shown(*label).startsWith(huge.left(20)); }))
            << where << ": the name shows";
        // The name wraps within the page instead of widening it past the window, and on the first
        // page a wrapped line (laid out again for each width asked about) holds no more of it
        // than an edit allows.
        for (const QLabel *label : labels) {
            if (label->isVisible()) {
                EXPECT_LE(label->mapTo(&shell, QPoint(label->width(), 0)).x(), shell.width()) << where;
                if (destination == 0 && label->wordWrap()) {
                    EXPECT_LE(shown(*label).size(), modeNameLimit + phraseRoom) << where;
                }
            }
        }
    }

    store->setCommandPalettePresented(true);
    QCoreApplication::processEvents();
    ASSERT_NE(shell.commandPalette(), nullptr);
    for (const PaletteCommand &command : shell.commandPalette()->filtered()) {
        EXPECT_LE(command.title.size(), shownTextLimit + phraseRoom);
        EXPECT_LE(command.subtitle.size(), shownTextLimit + phraseRoom);
    }

    CommandMenu menu(*store, updates);
    MenuBarContent tray(*store, fixture.harness.preferences, {});
    tray.rebuild();
    for (const QList<QAction *> &actions : { menu.modeActions(), tray.menu()->actions() }) {
        for (const QAction *action : actions)
            EXPECT_LE(action->text().size(), MenuText::itemLimit) << "a menu is as wide as its widest item";
    }
    EXPECT_LE(tray.tooltip().size(), phraseRoom + MenuText::itemLimit);

    // Start-up's own save wrote the library as it was taken in.
    EXPECT_EQ(readStateFile().modes.front().name, cut);
}
