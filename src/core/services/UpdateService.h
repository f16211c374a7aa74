#pragma once

#include <QObject>
#include <QString>

namespace Quorvel {

// Updates of the application. This build carries no signed update channel, so nothing is ever
// fetched: the status says so, and a manual check says so again.
class UpdateService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)

public:
    explicit UpdateService(QObject *parent = nullptr);

    QString statusText() const { return m_statusText; }
    bool isConfigured() const { return false; }
    void checkForUpdates();

Q_SIGNALS:
    void statusTextChanged();

private:
    QString m_statusText;
};

} // namespace Quorvel
