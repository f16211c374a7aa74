#pragma once

#include "ui/design/SurfaceCard.h"

namespace Quorvel {

class ModeSymbolView;
class TokenLabel;

// One of the library's three policy cards: a symbol, a title in capitals, a value and a detail.
class ModePolicyCard : public SurfaceCard {
    Q_OBJECT

public:
    ModePolicyCard(const QString &symbol, const QString &title, QWidget *parent = nullptr);

    void display(const QString &value, const QString &detail);
    QString value() const;
    QString detail() const;

private:
    TokenLabel *m_value;
    TokenLabel *m_detail;
};

} // namespace Quorvel
