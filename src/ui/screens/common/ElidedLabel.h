#pragma once

#include "ui/design/TokenLabel.h"

namespace Quorvel {

// One line of plain text that gives up width before anything beside it does: what does not fit
// ends in "…", and the whole text (within the bound every shown text keeps) stays the label's
// accessible name and, while cut, its tooltip.
class ElidedLabel : public TokenLabel {
    Q_OBJECT

public:
    ElidedLabel(const QString &text, const QFont &font, Colour colour, QWidget *parent = nullptr);

    QString fullText() const { return m_fullText; }
    void setFullText(const QString &text);
    bool isElided() const { return !toolTip().isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refit();

    QString m_fullText;
};

// A tooltip that shows text exactly as typed.
QString plainToolTip(const QString &text);

} // namespace Quorvel
