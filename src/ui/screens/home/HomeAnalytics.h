#pragma once

#include "core/runtime/LocalInsights.h"
#include "core/runtime/LocalRecommendation.h"
#include "ui/design/SurfaceCard.h"
#include "ui/screens/common/KeyedRows.h"

class QVBoxLayout;

namespace Quorvel {

class SymbolTile;
class NumericText;
class QuorvelButton;
class TokenLabel;

// The local analytics card: today's focus, the week's switches, duplicates and forgotten tabs,
// with a button to deal with each of the last two while there are any.
class HomeAnalyticsCard : public SurfaceCard {
    Q_OBJECT

public:
    explicit HomeAnalyticsCard(QWidget *parent = nullptr);
    void showInsights(const QuorvelLocalInsights &insights);

    QList<NumericText *> values() const { return m_values; }
    QList<TokenLabel *> captions() const { return m_captions; }
    QuorvelButton *duplicatesButton() const { return m_duplicates; }
    QuorvelButton *staleButton() const { return m_stale; }

Q_SIGNALS:
    void cleanDuplicatesClicked();
    void reviewStaleClicked();

private:
    QList<NumericText *> m_values;
    QList<TokenLabel *> m_captions;
    QuorvelButton *m_duplicates;
    QuorvelButton *m_stale;
};

// One piece of advice: its symbol, title, detail and explanation, read as one element, and the
// button of its action when it has one.
class AdviceRow : public QWidget {
    Q_OBJECT

public:
    explicit AdviceRow(QWidget *parent = nullptr);
    void setRecommendation(const QuorvelLocalRecommendation &recommendation);
    const QuorvelLocalRecommendation &recommendation() const { return m_recommendation; }
    QuorvelButton *actionButton() const { return m_action; }

Q_SIGNALS:
    void actionClicked(Quorvel::LocalRecommendationAction action);

private:
    QuorvelLocalRecommendation m_recommendation;
    SymbolTile *m_symbol;
    TokenLabel *m_title;
    TokenLabel *m_detail;
    TokenLabel *m_explanation;
    QuorvelButton *m_action;
};

// The local assistant card: the advice of the moment, one row each, in the order given.
class HomeAssistantCard : public SurfaceCard {
    Q_OBJECT

public:
    explicit HomeAssistantCard(QWidget *parent = nullptr);
    // True when rows came, went or moved.
    bool showAdvice(const QList<QuorvelLocalRecommendation> &advice);
    const QList<AdviceRow *> &rows() const { return m_rows.widgets(); }

Q_SIGNALS:
    void actionClicked(Quorvel::LocalRecommendationAction action);

private:
    QVBoxLayout *m_list;
    KeyedRows<QString, AdviceRow, QVBoxLayout> m_rows;
};

} // namespace Quorvel
