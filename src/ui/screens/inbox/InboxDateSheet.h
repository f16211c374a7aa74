#pragma once

#include "model/Records.h"

#include <QDialog>

class QDateTimeEdit;

namespace Quorvel {

class QuorvelButton;
class TokenLabel;

// The sheet that asks when a postponed tab should come back: a date and time no sooner than a
// minute after the sheet opened. Return postpones (a focused button answers for itself), Escape
// cancels. It keeps its tab and date while the library changes under it.
class InboxDateSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 440;

    InboxDateSheet(const BrowserTab &tab, const QDateTime &initial, const QDateTime &now, QWidget *parent);

    const BrowserTab &tab() const { return m_tab; }
    // In UTC.
    QDateTime chosenDate() const;
    QDateTimeEdit *dateEdit() const { return m_edit; }
    QuorvelButton *postponeButton() const { return m_postpone; }
    QuorvelButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void postponeRequested(const Quorvel::BrowserTab &tab, const QDateTime &until);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void postpone();

    BrowserTab m_tab;
    QDateTimeEdit *m_edit;
    QuorvelButton *m_cancel;
    QuorvelButton *m_postpone;
};

} // namespace Quorvel
