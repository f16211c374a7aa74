#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;

namespace Quorvel {

class AppStore;

// Shown in place of the library when start-up could not read it: why, what to do, and
// "Повторить", which reads it again. The sidebar stays empty: there is nothing to go to.
class ClosedLibraryView : public QWidget {
    Q_OBJECT

public:
    explicit ClosedLibraryView(AppStore &store, QWidget *parent = nullptr);

    void refresh();
    QLabel *textLabel() const { return m_text; }
    QLabel *detailLabel() const { return m_detail; }
    QAbstractButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    AppStore &m_store;
    QWidget *m_card;
    QLabel *m_text;
    QLabel *m_detail;
    QAbstractButton *m_retry;
};

} // namespace Quorvel
