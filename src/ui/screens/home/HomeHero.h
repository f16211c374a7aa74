#pragma once

#include "model/Records.h"
#include "ui/design/QuorvelAurora.h"

#include <optional>

class QHBoxLayout;

namespace Quorvel {

class BrowserStatusPill;
class ElidedLabel;
class SymbolTile;
class QuorvelButton;
class TokenLabel;

// The first section of the home page: the active mode on the aurora with the button that applies
// it again, and the return point, the tab last worked on.
class HomeHero : public AuroraSurfaceCard {
    Q_OBJECT

public:
    explicit HomeHero(QWidget *parent = nullptr);

    void showMode(const WorkMode &active, const std::optional<BrowserConnection> &selected, const QDateTime &now);
    // The return point's "how long ago", which alone changes with time.
    void refreshTime(const QDateTime &now);

    QuorvelButton *continueButton() const { return m_continue; }
    TokenLabel *nameLabel() const { return m_name; }
    TokenLabel *goalLabel() const { return m_goal; }
    ElidedLabel *returnTitle() const { return m_returnTitle; }
    TokenLabel *returnTime() const { return m_returnTime; }
    BrowserStatusPill *browserPill() const { return m_browser; }

Q_SIGNALS:
    void continueClicked();

private:
    QHBoxLayout *m_pills;
    BrowserStatusPill *m_browser = nullptr;
    std::optional<BrowserKind> m_browserKind;
    bool m_browserPositive = false;
    SymbolTile *m_symbol;
    TokenLabel *m_name;
    TokenLabel *m_goal;
    QuorvelButton *m_continue;
    ElidedLabel *m_returnTitle;
    TokenLabel *m_returnTime;
    std::optional<QDateTime> m_returnMoment;
};

} // namespace Quorvel
