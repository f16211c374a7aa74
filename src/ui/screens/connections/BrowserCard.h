#pragma once

#include "connectors/ConnectorGuide.h"
#include "model/Records.h"
#include "ui/design/SurfaceCard.h"

class QHBoxLayout;

namespace Quorvel {

class BrandIconView;
class ConnectorGuidePanel;
class QuorvelButton;
class StatusPill;
class TokenLabel;

// One supported browser on the connections screen: logo and name, installed and in which version,
// whether it is the one followed, the state of its connector, and the buttons that choose and
// connect it. It follows its entry in place, so keyboard focus on its buttons survives a refresh.
class BrowserCard : public SurfaceCard {
    Q_OBJECT

public:
    explicit BrowserCard(QWidget *parent = nullptr);

    void present(const BrowserConnection &connection);
    // What to do in this browser after "Подключить…", under the card's row; none hides it.
    void presentGuide(const ConnectorGuide *guide, bool canShowFolder);
    BrowserKind kind() const { return m_connection.kind; }
    QuorvelButton *useButton() const { return m_use; }
    QuorvelButton *connectButton() const { return m_install; }
    ConnectorGuidePanel *guidePanel() const { return m_guide; }

Q_SIGNALS:
    void useClicked(Quorvel::BrowserKind kind);
    void connectClicked(Quorvel::BrowserKind kind);
    void showGuideFolderClicked();
    void closeGuideClicked();

private:
    BrowserConnection m_connection;
    bool m_presented = false;
    // The logo, then the name and version lines.
    QHBoxLayout *m_identityRow;
    BrandIconView *m_icon = nullptr;
    TokenLabel *m_name;
    StatusPill *m_selected;
    TokenLabel *m_version;
    StatusPill *m_hostPill;
    StatusPill *m_extensionPill;
    QuorvelButton *m_use;
    QuorvelButton *m_install;
    ConnectorGuidePanel *m_guide;
};

} // namespace Quorvel
