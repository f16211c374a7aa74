#pragma once

#include "ui/design/KeyboardFocus.h"
#include "ui/design/QuorvelPalette.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace Quorvel {

class ButtonFeedback;
class QuorvelSwitch;
class TokenLabel;

// The wizard's own building blocks: they draw what the caller gives them and report taps; the
// answers stay in the wizard.

// A step's heading: the eyebrow in capitals, the title, and a detail that wraps without limit.
class OnboardingStepTitle : public QWidget {
    Q_OBJECT
public:
    OnboardingStepTitle(const QString &eyebrow, const QString &title, const QString &detail, QWidget *parent = nullptr);
};

// A caption above a group, in small capitals (the caller writes the capitals).
TokenLabel *onboardingCaption(const QString &text, QWidget *parent = nullptr);

// The base of the wizard's painted buttons: a checkable button whose checked state is set by its
// owner only (a click reports, it does not flip), dimmed while pressed and, unless motion is
// reduced, shrunk a little on a spring; the hover eases in and out over 0.14 s.
class OnboardingPressable : public QAbstractButton {
    Q_OBJECT
public:
    explicit OnboardingPressable(QWidget *parent = nullptr);
    void setSelected(bool selected);
    const ButtonFeedback &feedback() const { return *m_feedback; }

protected:
    void nextCheckState() override { }
    // Scales and dims the painter for the press feedback; returns the rectangle to draw in.
    QRectF beginPaint(QPainter &painter) const;
    bool isHovered() const;
    // Focus that came from the keyboard: a click leaves no ring behind.
    bool showsFocusRing() const { return m_focus->shows(); }
    bool event(QEvent *event) override;

private:
    ButtonFeedback *m_feedback;
    KeyboardFocus *m_focus = new KeyboardFocus(this);
};

// An answer card: symbol tile, title, detail (at most three lines, two when compact), the selection
// mark. Its labels are children so Russian text wraps with the width.
class OnboardingChoiceCard : public OnboardingPressable {
    Q_OBJECT
public:
    OnboardingChoiceCard(
        const QString &icon, const QString &title, const QString &detail, bool compact, QWidget *parent = nullptr);
    // A line under the detail that says why the card cannot be chosen; empty hides it.
    void setNote(const QString &note);
    void setDetail(const QString &detail);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The detail as the label shows it at this text width (at most three lines, two when compact)
    // and the height it takes.
    std::pair<QString, int> shownDetail(int width) const;
    QString m_icon;
    bool m_compact;
    TokenLabel *m_title;
    TokenLabel *m_detail;
    TokenLabel *m_note;
    // The whole detail; the label shows as much of it as its lines hold.
    QString m_detailText;
    // A card without an icon (a specialisation) has no tile.
    int tileEdge() const { return m_icon.isEmpty() ? 0 : m_compact ? 34 : 40; }
    int padding() const { return m_compact ? 12 : 15; }
    int textLeft() const { return padding() + (m_icon.isEmpty() ? 0 : tileEdge() + (m_compact ? 11 : 14)); }
    int textWidth(int width) const { return std::max(40, width - textLeft() - padding() - 22); }
    void placeLabels();
};

// A titled row with a switch; the whole row flips it.
class OnboardingToggleRow : public QWidget {
    Q_OBJECT
public:
    OnboardingToggleRow(const QString &title, const QString &detail, QWidget *parent = nullptr);
    QuorvelSwitch *toggle() const { return m_switch; }
    // Shows the value without reporting it.
    void show(bool on);

Q_SIGNALS:
    void toggled(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QuorvelSwitch *m_switch;
};

// A plain one-line field on the wizard's rounded fill; shows a value without reporting it. Read-only,
// it is drawn as plain text.
class OnboardingLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit OnboardingLineEdit(const QString &placeholder, QWidget *parent = nullptr);
    void show(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A labelled field: the title over the field.
QWidget *onboardingTextField(const QString &title, OnboardingLineEdit *field, QWidget *parent = nullptr);

// The step rail: a heading, one row per step, the footer at the bottom. Reached rows other than the
// current one are buttons.
class OnboardingRail : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 232;

    explicit OnboardingRail(const QStringList &labels, QWidget *parent = nullptr);
    // A new current step moves the rail's marks on a spring (response 0.24 s, damping 1).
    void show(int currentStep, int furthestStep);
    QAbstractButton *row(int index) const { return m_rows.value(index); }

Q_SIGNALS:
    void stepSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QAbstractButton *> m_rows;
    int m_current = -1;
};

// Fills a rounded rectangle of the palette's colours with an outline; the wizard's cards and rows.
void paintRoundedPanel(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border,
    qreal borderWidth = 1);

// Enables or disables a button and shows which: a disabled one is drawn faded.
void setButtonEnabled(QAbstractButton *button, bool enabled);

// Removes every item of a layout, deleting its widgets.
void clearLayout(QLayout *layout);

} // namespace Quorvel
