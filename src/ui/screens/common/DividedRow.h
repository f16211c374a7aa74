#pragma once

#include <QWidget>

namespace Quorvel {

// A row of a table card with the hairline under it, indented from the leading edge; the last row
// of a card shows none. Rows of lists that follow the store in place say so as they move.
class DividedRow : public QWidget {
    Q_OBJECT

public:
    DividedRow(int minimumHeight, int dividerIndent, QWidget *parent);
    void setDividerShown(bool shown);
    bool isDividerShown() const { return m_divider; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    int m_indent;
    bool m_divider = false;
};

} // namespace Quorvel
