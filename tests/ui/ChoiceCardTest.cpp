#include "DesignFixture.h"

#include "ui/onboarding/OnboardingComponents.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace Quorvel;

namespace {

// An answer card's detail keeps to its lines (two on a compact card) at every width: a detail too
// long for them ends its last line with "…" instead of spilling over the title or the card's edge,
// and one that fits shows whole.
TEST(ChoiceCard, ADetailTooLongForItsLinesEndsInAnEllipsis)
{
    DesignFixture fixture;
    const QString detail = QStringLiteral("Код, документация, задачи и инфраструктура команды");
    auto *card = new OnboardingChoiceCard(QStringLiteral("chevron.left.forwardslash.chevron.right"),
        QStringLiteral("Разработчик"), detail, true, fixture.window.get());
    fixture.window->resize(720, 200);
    fixture.window->show();
    QLabel *title = nullptr;
    for (QLabel *label : card->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Разработчик"))
            title = label;
    }
    ASSERT_TRUE(title);
    for (const int width : { 200, 700 }) {
        SCOPED_TRACE(width);
        card->resize(width, card->heightForWidth(width));
        QLabel *shown = nullptr;
        for (QLabel *label : card->findChildren<QLabel *>()) {
            if (label->text().startsWith(QStringLiteral("Код")))
                shown = label;
        }
        ASSERT_TRUE(shown);
        const QStringList lines = shown->text().split(u'\n');
        EXPECT_LE(lines.size(), 2);
        for (const QString &line : lines)
            EXPECT_LE(shown->fontMetrics().horizontalAdvance(line), shown->width()) << qPrintable(line);
        EXPECT_GE(shown->y(), title->geometry().bottom()) << "below the title";
        EXPECT_LE(shown->geometry().bottom(), card->height()) << "inside the card";
        if (width == 700)
            EXPECT_EQ(lines.join(u' '), detail) << "whole where it fits";
        else
            EXPECT_TRUE(lines.last().endsWith(u'…')) << qPrintable(shown->text());
    }
}

} // namespace
