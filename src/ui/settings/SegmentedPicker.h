#pragma once

#include "ui/design/KeyboardFocus.h"
#include <QAbstractButton>
#include <QWidget>

class QButtonGroup;
class QHBoxLayout;

namespace Quorvel {

// One segment of a segmented picker: its text on the track, raised on a card fill when checked.
class PickerSegment : public QAbstractButton {
    Q_OBJECT

public:
    explicit PickerSegment(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// Equal segments side by side on a rounded track, one of them checked (or none, for a value that
// matches no segment). The arrow keys move between the segments and choose as they go.
class SegmentedPicker : public QWidget {
    Q_OBJECT

public:
    explicit SegmentedPicker(const QString &accessibleName, QWidget *parent = nullptr);

    QAbstractButton *addSegment(const QString &text);
    QButtonGroup *group() const { return m_group; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QButtonGroup *m_group;
    QHBoxLayout *m_layout;
};

} // namespace Quorvel
