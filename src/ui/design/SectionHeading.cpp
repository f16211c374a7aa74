#include "ui/design/SectionHeading.h"

#include "ui/design/Theme.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/design/assets/SymbolImages.h"

#include <QPainter>
#include <QVBoxLayout>
#include <QtMath>

namespace Quorvel {

namespace {

// The empty state's symbol: system-font size 26, regular, in the tertiary text colour.
class SymbolView : public QWidget {
public:
    SymbolView(const QString &name, qreal pointSize, QWidget *parent)
        : QWidget(parent)
        , m_name(name)
        , m_pointSize(pointSize)
    {
        const int edge = qCeil(SymbolImages::edgeForPointSize(pointSize));
        setFixedSize(edge, edge);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        SymbolImages::paint(painter, rect(), m_name, m_pointSize, QFont::Normal, Theme::paletteFor(this).textTertiary);
    }

private:
    QString m_name;
    qreal m_pointSize;
};

} // namespace

SectionHeading::SectionHeading(const QString &title, const std::optional<QString> &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new TokenLabel(title, QuorvelType::sans(22, QFont::Medium), TokenLabel::Colour::inherited, this));
    if (detail) {
        auto *line = new TokenLabel(
            *detail, QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::hierarchicalSecondary, this);
        line->setWordWrap(true);
        column->addWidget(line);
    }
}

EmptyState::EmptyState(const QString &icon, const QString &title, const QString &detail, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(48, 48, 48, 48);
    column->setSpacing(12);
    column->addWidget(new SymbolView(icon, 26, this), 0, Qt::AlignHCenter);
    auto *heading = new TokenLabel(title, QuorvelType::sans(13, QFont::Medium), TokenLabel::Colour::inherited, this);
    heading->setAlignment(Qt::AlignHCenter);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *line = new TokenLabel(detail, QuorvelType::sans(12, QFont::Normal), TokenLabel::Colour::secondary, this);
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace Quorvel
