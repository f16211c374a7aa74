#pragma once

#include <QObject>
#include <QString>

namespace Quorvel {

// The updater wrapper. This desktop build has no signed update feed: the service is configured
// only when both the feed address and the public key are given, and without them a manual check
// only says so in its status text.
class UpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)

public:
    explicit UpdateService(const QString &feedURL = {}, const QString &publicKey = {}, QObject *parent = nullptr);

    const QString &statusText() const { return m_statusText; }
    bool isConfigured() const { return m_configured; }

    void checkForUpdates();

Q_SIGNALS:
    void statusTextChanged();

private:
    void setStatusText(const QString &text);

    bool m_configured;
    QString m_statusText;
};

} // namespace Quorvel
