#pragma once

#include "connectors/ConnectorGuide.h"

#include <QWidget>

class QVBoxLayout;

namespace Quorvel {

class QuorvelButton;
class TokenLabel;

// Under a browser's card after "Подключить…": what to do in the browser, in numbered steps, and
// the paths to point it at, which the user can select or copy. The folder opens in the file
// manager only where one is on the session bus.
class ConnectorGuidePanel : public QWidget {
    Q_OBJECT

public:
    explicit ConnectorGuidePanel(QWidget *parent = nullptr);

    void present(const ConnectorGuide &guide, bool canShowFolder);

    QuorvelButton *showFolderButton() const { return m_showFolder; }

Q_SIGNALS:
    void showFolderClicked();
    void closeClicked();

private:
    // One path: its caption, the path as selectable text and a button that copies it.
    struct PathRow {
        QWidget *row;
        TokenLabel *path;
        QuorvelButton *copy;
    };
    PathRow addPathRow(const QString &caption, const QString &copyName);

    ConnectorGuide m_guide;
    QVBoxLayout *m_steps;
    QList<TokenLabel *> m_stepLabels;
    PathRow m_addon;
    PathRow m_folder;
    QuorvelButton *m_showFolder;
    QuorvelButton *m_close;
};

} // namespace Quorvel
