#pragma once

#include "ui/design/SurfaceCard.h"
#include "ui/design/Transition.h"

#include <QList>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <utility>

class QAbstractButton;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace Quorvel {

class OnboardingWizard;
class QuorvelButton;
class TokenLabel;

// The services of the chosen role to tick, searchable, and the form for services of one's own.
class ServicesSection : public QWidget {
    Q_OBJECT
public:
    ServicesSection(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh();

    // How many services the starter tabs come from, the ones of one's own included.
    TokenLabel *countLabel() const { return m_count; }
    QLineEdit *searchField() const { return m_search; }
    QList<QAbstractButton *> serviceCards() const;
    TokenLabel *nothingFound() const { return m_nothing; }
    QLineEdit *customName() const { return m_name; }
    QLineEdit *customURL() const { return m_url; }
    QuorvelButton *logoButton() const { return m_logo; }
    QuorvelButton *addButton() const { return m_add; }
    TokenLabel *customError() const { return m_error; }
    QWidget *customRows() const { return m_customRows; }

private:
    OnboardingWizard &m_wizard;
    TokenLabel *m_count;
    QLineEdit *m_search;
    QGridLayout *m_grid;
    QStringList m_shownServices;
    TokenLabel *m_nothing;
    QWidget *m_customRows;
    QVBoxLayout *m_customLayout;
    QList<QUuid> m_shownCustom;
    QLineEdit *m_name;
    QLineEdit *m_url;
    QuorvelButton *m_logo;
    QuorvelButton *m_add;
    TokenLabel *m_error;
};

// What the builder would make of the answers now: the count, up to five mode cards and three
// explanatory lines. The cards are kept and refilled; when the services or the structure change,
// the builder's modes are new ones, and the old cards shrink to 0.96 and fade as the new ones grow
// from it on a spring (nothing moves under reduced motion).
class LivePreviewCard : public SurfaceCard {
    Q_OBJECT
public:
    LivePreviewCard(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh();

    TokenLabel *summary() const { return m_summary; }
    // The mode cards in view.
    int shownCards() const;
    QString cardName(int index) const;
    QWidget *card(int index) const { return m_cardWidgets.value(index); }

private:
    // Plays the old cards' pictures (leaving) out and the cards now shown in.
    void replaceCards(QList<Transition::Layer> layers);

    OnboardingWizard &m_wizard;
    TokenLabel *m_summary;
    QHBoxLayout *m_cards;
    QList<QWidget *> m_cardWidgets;
    QVBoxLayout *m_lines;
    QList<TokenLabel *> m_lineLabels;
    // The answers the shown cards were built from, whose changes bring new cards in.
    std::optional<std::pair<QSet<QString>, int>> m_shownFrom;
};

} // namespace Quorvel
