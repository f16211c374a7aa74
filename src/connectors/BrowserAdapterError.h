#pragma once

#include <QString>

#include <stdexcept>

namespace Quorvel {

// Refusals of the browser adapters, shared by the scripting backends and the store.
class BrowserAdapterError : public std::runtime_error {
public:
    enum class Kind {
        unsafeOperation, // asked to close a tab the system must never close; text says why
        unsupported, // no adapter for this browser
        connectorUnavailable, // neither the extension nor a scripting backend can reach the browser
        verificationFailed, // the browser's state did not match the switch plan
    };

    static BrowserAdapterError unsafeOperation(const QString &text);
    static BrowserAdapterError unsupported();
    static BrowserAdapterError connectorUnavailable();
    // With the address that did not match, when it is known.
    static BrowserAdapterError verificationFailed(const QString &address = {});

    Kind kind() const { return m_kind; }
    const QString &text() const { return m_text; }
    QString description() const;

private:
    BrowserAdapterError(Kind kind, QString text);

    Kind m_kind;
    QString m_text;
};

} // namespace Quorvel
