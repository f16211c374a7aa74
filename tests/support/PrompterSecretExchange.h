#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace QuorvelTest {

// The prompter's side of the keyring's secret exchange ("sx-aes-1"): a Diffie-Hellman agreement in
// the 1536-bit IKE group, the transport key drawn from it with HKDF-SHA256, and the secret sent
// AES-128-CBC sealed. The prompter speaks first (begin()), reads the keyring's public value with
// its prompt (receive()), and seals the password it answers with (send()).
class PrompterSecretExchange {
public:
    PrompterSecretExchange();
    ~PrompterSecretExchange();
    PrompterSecretExchange(const PrompterSecretExchange &) = delete;
    PrompterSecretExchange &operator=(const PrompterSecretExchange &) = delete;

    QString begin() const;
    // False when the text carries no usable public value.
    bool receive(const QString &exchange);
    // The reply, with the secret sealed when there is one. Only after receive().
    QString send(const std::optional<QByteArray> &secret) const;

private:
    struct Keys;
    std::unique_ptr<Keys> m_keys;
};

} // namespace QuorvelTest
