#pragma once

#include <QWidget>

class QLineEdit;

namespace Quorvel {

// The search field of the toolbar: a magnifying glass and a plain line edit on a tertiary tile,
// 168 × 36 at scale 1.
class ToolbarSearchField : public QWidget {
    Q_OBJECT

public:
    ToolbarSearchField(qreal scale, QWidget *parent = nullptr);

    QLineEdit *lineEdit() const { return m_edit; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void restyle();

    qreal m_scale;
    QLineEdit *m_edit;
};

} // namespace Quorvel
