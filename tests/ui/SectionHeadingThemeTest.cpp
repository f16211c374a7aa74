#include "DesignFixture.h"

#include "ui/design/SectionHeading.h"
#include "ui/design/TokenLabel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QVBoxLayout>

using namespace Quorvel;

// The detail line takes its colour from the text around it. The application's palette reaches the
// heading only after the theme has announced the change, and the detail must follow it then too,
// or it stays in the old appearance's ink on the new background.
TEST(SectionHeadingTheme, TheDetailFollowsAnAppearanceSwitch)
{
    DesignFixture fixture;
    fixture.theme.applyTo(*qApp);
    auto *layout = new QVBoxLayout(fixture.window.get());
    auto *heading
        = new SectionHeading(QStringLiteral("Сменить контекст"), QStringLiteral("Перед каждым переключением"));
    layout->addWidget(heading);
    fixture.window->show();
    const auto detailInk
        = [&] { return heading->findChildren<TokenLabel *>().at(1)->palette().color(QPalette::WindowText); };
    for (const char *appearance : { "Dark", "Light", "Dark" }) {
        fixture.set(QString::fromLatin1(appearance));
        QCoreApplication::processEvents();
        const QColor text = fixture.theme.palette().textPrimary;
        EXPECT_EQ(detailInk().rgb(), text.rgb()) << appearance;
        EXPECT_LT(detailInk().alphaF(), 1.0f) << appearance;
    }
}
