/*
 * Shows how to connect a browser as a column of heading, numbered steps, two copyable paths and
 * two buttons. The constructor builds the fixed parts once; present() then fills them from a guide
 * and hides a path row that has no path. Step labels are the one part rebuilt, and just when the
 * step texts differ. The two lower buttons leave as signals for the owner to act on, while copying
 * is handled here.
 */
#include "ui/screens/connections/ConnectorGuidePanel.h"

#include "ui/design/ButtonFlowLayout.h"
#include "ui/design/QuorvelButton.h"
#include "ui/design/TokenLabel.h"
#include "ui/design/assets/QuorvelType.h"
#include "ui/screens/common/ScreenParts.h"

#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>

namespace Quorvel {

ConnectorGuidePanel::ConnectorGuidePanel(QWidget *parent)
    : QWidget(parent)
    , m_steps(new QVBoxLayout)
    , m_showFolder(new QuorvelButton(QStringLiteral("Показать папку"), QuorvelButton::Kind::secondary))
    , m_close(new QuorvelButton(QStringLiteral("Скрыть"), QuorvelButton::Kind::quiet))
{
    auto *column = new QVBoxLayout(this);
    // Apart from the card's row above by the row's own spacing.
    column->setContentsMargins(0, 18, 0, 0);
    column->setSpacing(12);
    column->addWidget(new RowDivider(0));
    column->addWidget(new TokenLabel(QStringLiteral("Как подключить расширение"), QuorvelType::sans(15, QFont::Medium),
        TokenLabel::Colour::primary));
    m_steps->setSpacing(6);
    column->addLayout(m_steps);

    // Both path rows start with empty text and are not hidden yet, so present() has to run before
    // the panel is shown.
    m_addon = addPathRow(QStringLiteral("Файл дополнения"), QStringLiteral("Копировать путь к файлу"));
    column->addWidget(m_addon.row);
    m_folder = addPathRow(QStringLiteral("Папка расширения"), QStringLiteral("Копировать путь к папке"));
    column->addWidget(m_folder.row);

    auto *buttons = new QWidget;
    auto *flow = new ButtonFlowLayout(10, buttons);
    flow->addWidget(m_showFolder);
    flow->addWidget(m_close);
    column->addWidget(buttons);
    connect(m_showFolder, &QAbstractButton::clicked, this, &ConnectorGuidePanel::showFolderClicked);
    connect(m_close, &QAbstractButton::clicked, this, &ConnectorGuidePanel::closeClicked);
}

ConnectorGuidePanel::PathRow ConnectorGuidePanel::addPathRow(const QString &caption, const QString &copyName)
{
    PathRow row;
    row.row = new QWidget;
    auto *layout = new QVBoxLayout(row.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(new TokenLabel(caption, QuorvelType::sans(12, QFont::Medium), TokenLabel::Colour::secondary));
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    row.path = new TokenLabel(QString(), QuorvelType::mono(13), TokenLabel::Colour::primary);
    row.path->setWordWrap(true);
    row.path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(row.path, 1);
    row.copy = new QuorvelButton(QStringLiteral("Копировать"), QuorvelButton::Kind::quiet);
    row.copy->setAccessibleName(copyName);
    line->addWidget(row.copy, 0, Qt::AlignTop);
    layout->addLayout(line);
    // The click handler keeps the label rather than its text, so it copies whatever path present()
    // set last.
    TokenLabel *path = row.path;
    connect(row.copy, &QAbstractButton::clicked, this, [path] { QApplication::clipboard()->setText(path->text()); });
    return row;
}

void ConnectorGuidePanel::present(const ConnectorGuide &guide, bool canShowFolder)
{
    // m_guide still holds the previous guide here, so equal steps keep their labels and any text
    // selected in them. Deleting a label also takes it out of m_steps, which leaves just the
    // pointer list to clear.
    if (guide.steps != m_guide.steps) {
        qDeleteAll(m_stepLabels);
        m_stepLabels.clear();
        for (qsizetype at = 0; at < guide.steps.size(); ++at) {
            // The step text goes in with the last arg(), so a "%1" inside it stays as written.
            // Index 0 is numbered 1.
            auto *step = new TokenLabel(QStringLiteral("%1. %2").arg(at + 1).arg(guide.steps[at]),
                QuorvelType::sans(14, QFont::Normal), TokenLabel::Colour::primary);
            step->setWordWrap(true);
            step->setTextInteractionFlags(Qt::TextSelectableByMouse);
            m_steps->addWidget(step);
            m_stepLabels.append(step);
        }
    }
    m_guide = guide;
    m_addon.path->setText(guide.addonFile);
    m_addon.row->setVisible(!guide.addonFile.isEmpty());
    m_folder.path->setText(guide.folder);
    m_folder.row->setVisible(!guide.folder.isEmpty());
    // With a folder but no way to show it, the path row above stays for copying and this button
    // alone goes.
    m_showFolder->setVisible(canShowFolder && !guide.folder.isEmpty());
}

} // namespace Quorvel
