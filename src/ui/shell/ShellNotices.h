#pragma once

#include <QHash>
#include <QWidget>

#include <memory>

class QAbstractButton;
class QLabel;

namespace Quorvel {

class AppStore;
class Clock;
class ClockTimer;
class TokenLabel;

// The message capsule at the bottom of the window.
class ToastView : public QWidget {
    Q_OBJECT

public:
    explicit ToastView(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const;
    // One line of text in its capsule.
    QSize sizeHint() const override;
    // No wider than width: a message too long for one line goes on to more.
    QSize sizeWithin(int width) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TokenLabel *m_label;
};

// Removes each message 2.2 s after it first came on screen. Every distinct text has its own timer,
// and each timer clears only its own text, so a message that replaced another still goes away in
// time and is not cut short by the timer of the one it replaced.
class ToastTimers : public QObject {
    Q_OBJECT

public:
    ToastTimers(AppStore &store, Clock &clock, QObject *parent = nullptr);
    ~ToastTimers() override;

    int running() const { return int(m_timers.size()); }

private:
    void follow();

    AppStore &m_store;
    Clock &m_clock;
    QHash<QString, std::shared_ptr<ClockTimer>> m_timers;
};

// The approval card of a proposed automation: top centre.
class AutomationCard : public QWidget {
    Q_OBJECT

public:
    AutomationCard(AppStore &store, QWidget *parent = nullptr);
    void refresh();
    QAbstractButton *skipButton() const { return m_skip; }
    QAbstractButton *runButton() const { return m_run; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppStore &m_store;
    TokenLabel *m_title;
    TokenLabel *m_detail;
    QAbstractButton *m_skip;
    QAbstractButton *m_run;
};

// After a switch whose pages ended at other addresses than the stored ones: the offer to store
// those addresses, top centre (below a proposed automation), until answered or the next switch.
class AddressOfferCard : public QWidget {
    Q_OBJECT

public:
    // The addresses listed by name; more are counted.
    static constexpr int listedTabs = 3;
    // The most characters of one address shown.
    static constexpr int shownAddressLength = 40;

    AddressOfferCard(AppStore &store, QWidget *parent = nullptr);
    void refresh();
    QString title() const;
    QString detail() const;
    QAbstractButton *keepButton() const { return m_keep; }
    QAbstractButton *acceptButton() const { return m_accept; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppStore &m_store;
    TokenLabel *m_title;
    TokenLabel *m_detail;
    QAbstractButton *m_keep;
    QAbstractButton *m_accept;
};

// The error banner: top trailing corner, until closed or until the user moves on from the screen it
// was reported on. A save the keyring refused offers "Повторить" under the text.
class ErrorBanner : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumWidth = 420;

    ErrorBanner(AppStore &store, QWidget *parent = nullptr);
    // The user left the screen the error belongs to (another destination, the palette, another
    // window or section): its banner goes. A save the keyring refused stays: that is the library's
    // trouble wherever the user is, and the banner is where it is retried.
    static void moveOn(AppStore &store);
    // Whether the message capsule shows the store's message beside this banner. A failure comes as
    // an error and a message of the same text; the banner says it, and that message stays away for
    // as long as its text is up, the banner closed or not.
    bool letsToastShow();
    void refresh();
    QLabel *textLabel() const;
    QAbstractButton *closeButton() const { return m_close; }
    QAbstractButton *retryButton() const { return m_retry; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    AppStore &m_store;
    TokenLabel *m_text;
    QAbstractButton *m_retry;
    QAbstractButton *m_close;
    QString m_saidByBanner;
};

} // namespace Quorvel
