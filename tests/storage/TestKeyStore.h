#pragma once

#include "storage/KeyStore.h"
#include "storage/RandomSource.h"

#include <QHash>

#include <optional>

namespace QuorvelTest {

// An in-memory key store whose answers can be forced, to drive the key logic through every status.
class MemoryKeyStore final : public Quorvel::KeyStore {
public:
    QHash<QString, QByteArray> items;
    std::optional<Quorvel::KeyLookup::Status> forcedLookup;
    std::optional<Quorvel::KeyAddition::Status> forcedAddition;
    // Runs inside add(), before the item is stored: lets a test play the other process that wins a race.
    std::function<void()> beforeAdd;
    int lookups = 0;
    int additions = 0;

    static QString name(const Quorvel::KeyItem &item) { return item.service + QLatin1Char('|') + item.account; }

    Quorvel::KeyLookup find(const Quorvel::KeyItem &item) override
    {
        ++lookups;
        if (forcedLookup)
            return { *forcedLookup, {}, QStringLiteral("forced") };
        const auto found = items.constFind(name(item));
        if (found == items.constEnd())
            return { Quorvel::KeyLookup::Status::notFound, {}, {} };
        return { Quorvel::KeyLookup::Status::found, *found, {} };
    }

    Quorvel::KeyAddition add(const Quorvel::KeyItem &item, const QByteArray &secret) override
    {
        ++additions;
        if (beforeAdd)
            beforeAdd();
        if (forcedAddition)
            return { *forcedAddition, QStringLiteral("forced") };
        if (items.contains(name(item)))
            return { Quorvel::KeyAddition::Status::duplicate, {} };
        items.insert(name(item), secret);
        return { Quorvel::KeyAddition::Status::added, {} };
    }
};

// Hands out the given bytes in order, then fails like a broken generator.
class FixedRandomSource final : public Quorvel::RandomSource {
public:
    explicit FixedRandomSource(QList<QByteArray> answers = {})
        : m_answers(std::move(answers))
    {
    }

    QByteArray bytes(int count) override
    {
        if (m_answers.isEmpty())
            throw Quorvel::RandomSourceError();
        QByteArray next = m_answers.takeFirst();
        if (next.size() != count)
            throw std::logic_error("fixed random bytes of the wrong length");
        return next;
    }

private:
    QList<QByteArray> m_answers;
};

inline QByteArray counting(int count, int first = 0)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (int index = 0; index < count; ++index)
        bytes[index] = char(first + index);
    return bytes;
}

} // namespace QuorvelTest
