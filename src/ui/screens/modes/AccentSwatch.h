#pragma once

#include "ui/design/KeyboardFocus.h"

#include <QAbstractButton>

namespace Quorvel {

// One accent colour as a 22-pixel circle on the editor's card, ringed while it is the mode's
// colour. Its accessible name says which colour it picks.
class AccentSwatch : public QAbstractButton {
    Q_OBJECT

public:
    explicit AccentSwatch(const QString &hex, QWidget *parent = nullptr);

    const QString &hex() const { return m_hex; }
    bool isRinged() const { return m_ringed; }
    void setRinged(bool ringed);

    QSize sizeHint() const override { return QSize(26, 26); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_hex;
    bool m_ringed = false;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

} // namespace Quorvel
