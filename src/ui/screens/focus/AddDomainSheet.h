#pragma once

#include <QDialog>

class QLineEdit;

namespace Quorvel {

class QuorvelButton;

// The focus screen's add-domain sheet: a title, the domain field and "Отмена" / "Добавить".
// Return adds (on a focused button it presses that button); Escape and the window's close button only close it. The
// sheet reports what the user did and keeps no state: the screen owns the typed text.
class AddDomainSheet : public QDialog {
    Q_OBJECT

public:
    AddDomainSheet(const QString &text, QWidget *parent);

    QLineEdit *field() const { return m_field; }
    QuorvelButton *addButton() const { return m_add; }
    QuorvelButton *cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void textEdited(const QString &text);
    void addRequested();
    void cancelRequested();
    // Closed some other way (Escape, the window's close button).
    void dismissed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    QLineEdit *m_field;
    QuorvelButton *m_cancel;
    QuorvelButton *m_add;
    bool m_answered = false;
};

} // namespace Quorvel
