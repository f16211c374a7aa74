/*
 * Covers the path of a logo from a tab to the screen: the catalogue picks a service id from the
 * address, an id resolves to a file, and a cache decodes that file. Custom icons take another
 * path, in which the cache answers at once with what it has, reads in the background and signals
 * when the image is ready. The tests therefore ask, wait for the signal and ask again. They work
 * in temporary folders with tiny images made on the spot, and count decodes to show what was
 * really read.
 */
#include "DesignFixture.h"

#include "model/Records.h"
#include "storage/CustomIconFile.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/assets/BrandIconCatalog.h"
#include "ui/design/assets/BrandIconImageCache.h"
#include "ui/design/assets/CustomIconCache.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quorvel;

namespace {

const QByteArray squareSvg
    = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\"><rect width=\"10\" height=\"10\"/></svg>";

// A failed ASSERT leaves only this helper, not the test that called it; the test is marked as
// failed but runs on.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Encodes in memory, so that a caller can append bytes to the image before it reaches the disk.
QByteArray png(const QColor &colour, int edge)
{
    QImage image(edge, edge, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(BrandIcons, TabsMatchTheFirstFragmentInUrlAndDomain)
{
    const struct {
        QString url;
        QString domain;
        std::optional<QString> id;
    } cases[] = {
        { QStringLiteral("https://www.figma.com/board/abc/Retro"), QStringLiteral("figma.com"),
            QStringLiteral("figjam") },
        { QStringLiteral("https://www.figma.com/design/abc/App"), QStringLiteral("figma.com"),
            QStringLiteral("figma") },
        { QStringLiteral("https://studio.youtube.com/channel/x"), QStringLiteral("studio.youtube.com"),
            QStringLiteral("youtube-studio") },
        { QStringLiteral("https://www.youtube.com/watch?v=1"), QStringLiteral("youtube.com"),
            QStringLiteral("youtube") },
        { QStringLiteral("HTTPS://GITHUB.COM/Owner/Repo"), QString(), QStringLiteral("github") },
        { QStringLiteral("https://www.google.com/search?q=github.com+issues"), QStringLiteral("google.com"),
            QStringLiteral("github") },
        { QStringLiteral("https://scholar.google.ru/scholar?q=x"), QStringLiteral("scholar.google.ru"),
            QStringLiteral("scholar") },
        { QStringLiteral("https://docs.google.com/spreadsheets/d/1"), QStringLiteral("docs.google.com"),
            QStringLiteral("sheets") },
        { QStringLiteral("https://docs.google.com/document/d/1"), QStringLiteral("docs.google.com"),
            QStringLiteral("docs") },
        // The domain alone is enough.
        { QStringLiteral("about:blank"), QStringLiteral("linear.app"), QStringLiteral("linear") },
        { QStringLiteral("https://example.org/"), QStringLiteral("example.org"), std::nullopt },
    };
    // Matching looks for a fragment anywhere in the address, whatever its case: a search for
    // "github.com issues" on google.com counts as github.
    for (const auto &each : cases) {
        SCOPED_TRACE(each.url.toStdString());
        BrowserTab tab;
        tab.url = each.url;
        tab.domain = each.domain;
        EXPECT_EQ(BrandIconCatalog::serviceID(tab), each.id);
    }
    // The first match wins, so a narrower service has to stand before the wider one whose address
    // it shares: studio.youtube.com also contains youtube.com, and a FigJam board lives on
    // figma.com.
    const QStringList ids = BrandIconCatalog::catalogServiceIDs();
    ASSERT_EQ(ids.size(), 46);
    EXPECT_LT(ids.indexOf(QStringLiteral("youtube-studio")), ids.indexOf(QStringLiteral("youtube")));
    EXPECT_LT(ids.indexOf(QStringLiteral("figjam")), ids.indexOf(QStringLiteral("figma")));
}

TEST(BrandIcons, SvgBeatsIcoAndPng)
{
    QTemporaryDir root;
    write(root.filePath(QStringLiteral("browser-safari.png")), png(Qt::red, 4));
    EXPECT_EQ(BrandIconCatalog::resourcePath(QStringLiteral("browser-safari"), root.path()),
        root.filePath(QStringLiteral("browser-safari.png")));
    // The PNG stays in place, so the changed answer comes from the order of preference and not
    // from a missing file.
    write(root.filePath(QStringLiteral("browser-safari.svg")), squareSvg);
    EXPECT_EQ(BrandIconCatalog::resourcePath(QStringLiteral("browser-safari"), root.path()),
        root.filePath(QStringLiteral("browser-safari.svg")));
    // An id is a plain name: one with a step up the folders finds nothing, just like one that has
    // no file.
    EXPECT_EQ(BrandIconCatalog::resourcePath(QStringLiteral("../browser-safari"), root.path()), std::nullopt);
    EXPECT_EQ(BrandIconCatalog::resourcePath(QStringLiteral("nothing"), root.path()), std::nullopt);
    // The shipped logos are compiled in, Slack's from the symbol package; the services neither
    // package draws have none.
    EXPECT_TRUE(BrandIconCatalog::resourcePath(QStringLiteral("browser-firefox")).has_value());
    EXPECT_TRUE(BrandIconCatalog::resourcePath(QStringLiteral("slack")).has_value());
    EXPECT_FALSE(BrandIconCatalog::resourcePath(QStringLiteral("browser-edge")).has_value());
}

TEST(BrandIcons, EachLogoIsDecodedOnceAndMissingOnesAreLookedForAgain)
{
    QTemporaryDir root;
    write(root.filePath(QStringLiteral("github.svg")), squareSvg);
    BrandIconImageCache cache(root.path());
    const BrandLogo *first = cache.logo(QStringLiteral("github"));
    ASSERT_NE(first, nullptr);
    // Gone from disk, still served: it was decoded once and kept.
    ASSERT_TRUE(QFile::remove(root.filePath(QStringLiteral("github.svg"))));
    // The same pointer, not merely an equal logo: callers get the address of the kept entry.
    EXPECT_EQ(cache.logo(QStringLiteral("github")), first);

    // A miss is not kept, so the same id succeeds as soon as its file appears.
    EXPECT_EQ(cache.logo(QStringLiteral("notion")), nullptr);
    write(root.filePath(QStringLiteral("notion.png")), png(Qt::blue, 4));
    EXPECT_NE(cache.logo(QStringLiteral("notion")), nullptr);
    write(root.filePath(QStringLiteral("broken.svg")), "<svg");
    // A file that is there but cannot be decoded gives null, as a missing one does.
    EXPECT_EQ(cache.logo(QStringLiteral("broken")), nullptr);
}

TEST(BrandIcons, CustomIconsRefusePipesAndHugeFilesAndFollowReplacements)
{
    QTemporaryDir folder;
    CustomIconCache cache(folder.path());

    const QString pipe = folder.filePath(QStringLiteral("icon.png"));
    // The pipe lies inside the cache's own folder, so it is refused for what it is and not for
    // where it is. Opening a pipe to read normally blocks until a writer comes, which would freeze
    // whoever asked for the icon.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_TRUE(cache.image(pipe).isNull());
    EXPECT_FALSE(CustomIconFile::read(pipe).has_value());
    // A view whose custom icon is a pipe paints its fallback and returns.
    DesignFixture fixture;
    // Declared after the fixture, the view is destroyed first and leaves its parent window, which
    // would otherwise try to delete an object on the stack.
    BrandIconView view({ std::nullopt, QStringLiteral("globe"), 16, 24, true, pipe }, fixture.window.get());
    view.resize(24, 24);
    rendered(&view);
    // Nobody is left waiting on the pipe for a writer: a writer that does not wait finds no reader
    // (and would free one that hung in open, so a fault fails here rather than hangs).
    const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
    // Kept at once, since the checks that follow may make calls that overwrite errno.
    const int openError = errno;
    EXPECT_EQ(writer, -1);
    EXPECT_EQ(openError, ENXIO);
    if (writer >= 0)
        ::close(writer);

    // A real image padded past the bound is refused, though it would decode.
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    // The padding alone is as long as the bound, so the file exceeds it by the length of the image
    // in front.
    write(huge, png(Qt::red, 8) + QByteArray(CustomIconFile::maxBytes, '\0'));
    EXPECT_TRUE(cache.image(huge).isNull());
    EXPECT_FALSE(CustomIconFile::read(huge).has_value());
    // A folder is no regular file either.
    EXPECT_FALSE(CustomIconFile::read(folder.path()).has_value());

    // Read off the interface thread: nothing until the icon is ready, then the image until it changes.
    const QString icon = folder.filePath(QStringLiteral("tab.png"));
    write(icon, png(Qt::red, 8));
    QSignalSpy ready(&cache, &CustomIconCache::imageReady);
    EXPECT_TRUE(cache.image(icon).isNull());
    // The wait counts only a signal that arrives while it runs, so it follows the request with no
    // event processing in between.
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(ready.takeFirst().value(0).toString(), icon);
    EXPECT_EQ(cache.image(icon).pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(cache.image(icon).pixelColor(0, 0), QColor(Qt::red));
    // Two further requests cost no second decode, and the pipe and the oversized file asked for
    // earlier have added none.
    EXPECT_EQ(cache.decodeCount(), 1);

    write(icon, png(Qt::blue, 12));
    // The old image stands in while the new one is read.
    EXPECT_EQ(cache.image(icon).pixelColor(0, 0), QColor(Qt::red));
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(cache.image(icon).pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(cache.decodeCount(), 2);
    ASSERT_TRUE(QFile::remove(icon));
    EXPECT_TRUE(cache.image(icon).isNull());

    // Not an image: remembered as nothing, not decoded again on every paint.
    const QString text = folder.filePath(QStringLiteral("notes.png"));
    write(text, "not an image");
    cache.image(text);
    // The signal comes for a failed decode too, so a view waiting for the icon learns that the
    // attempt is over.
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_TRUE(cache.image(text).isNull());
    // Red, blue and the one failed attempt make three; the second request for the text file adds
    // nothing.
    EXPECT_EQ(cache.decodeCount(), 3);
}

TEST(BrandIcons, CustomIconsAreReadOnlyFromInsideTheirFolder)
{
    QTemporaryDir root;
    const QString icons = root.filePath(QStringLiteral("CustomIcons"));
    ASSERT_TRUE(QDir().mkpath(icons));
    CustomIconCache cache(icons);
    const QString outside = root.filePath(QStringLiteral("outside.png"));
    write(outside, png(Qt::red, 8));
    const QString inside = icons + QStringLiteral("/inside.png");
    write(inside, png(Qt::green, 8));
    const QString escape = icons + QStringLiteral("/escape.png");
    // By its name the link lies in the folder, so comparing path prefixes would let it through;
    // only following it shows that it leads outside.
    ASSERT_TRUE(QFile::link(outside, escape));

    QSignalSpy ready(&cache, &CustomIconCache::imageReady);
    // In turn: a file beside the folder, a link leading out, a path stepping out, a relative path
    // to a permitted icon, and the folder itself.
    for (const QString &refused : QStringList { outside, escape, icons + QStringLiteral("/../outside.png"),
             QStringLiteral("CustomIcons/inside.png"), icons }) {
        SCOPED_TRACE(refused.toStdString());
        EXPECT_TRUE(cache.image(refused).isNull());
    }
    // Null here has another reason than above: the icon is allowed but its read has only begun.
    // The signal and the decode count tell the two apart.
    EXPECT_TRUE(cache.image(inside).isNull());
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(ready.takeFirst().value(0).toString(), inside);
    EXPECT_EQ(cache.image(inside).pixelColor(0, 0), QColor(Qt::green));
    // Nothing but the icon inside was ever read.
    EXPECT_EQ(cache.decodeCount(), 1);
    // The resolved path is canonical, so the expected one must be too: the temporary folder may
    // itself be reached through a link.
    EXPECT_EQ(CustomIconFile::resolvedInside(inside, icons), std::optional(QFileInfo(inside).canonicalFilePath()));
}

TEST(BrandIcons, TheViewIsHiddenFromAssistiveTechnology)
{
    DesignFixture fixture;
    auto *view = new BrandIconView(BrowserKind::firefox, 11, 18, fixture.window.get());
    // The view asks for the outer edge of 18, not the 11 given before it.
    EXPECT_EQ(view->sizeHint(), QSize(18, 18));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    // Marked invisible, the logo is passed over by screen readers.
    EXPECT_TRUE(accessible->state().invisible);
}

} // namespace
