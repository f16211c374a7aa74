#pragma once

#include "ui/design/SurfaceCard.h"

#include <QList>
#include <QStringList>
#include <QUuid>
#include <QWidget>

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
// explanatory lines. The cards are kept and refilled, so a rebuild does not bring new ones in.
class LivePreviewCard : public SurfaceCard {
    Q_OBJECT
public:
    LivePreviewCard(OnboardingWizard &wizard, QWidget *parent = nullptr);
    void refresh();

    TokenLabel *summary() const { return m_summary; }
    // The mode cards in view.
    int shownCards() const;
    QString cardName(int index) const;

private:
    OnboardingWizard &m_wizard;
    TokenLabel *m_summary;
    QHBoxLayout *m_cards;
    QList<QWidget *> m_cardWidgets;
    QVBoxLayout *m_lines;
    QList<TokenLabel *> m_lineLabels;
};

} // namespace Quorvel
