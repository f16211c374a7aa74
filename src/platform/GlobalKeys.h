#pragma once

#include <QList>
#include <QObject>

namespace Quorvel {

// The system-wide keys Ctrl+Alt+1 … Ctrl+Alt+9, known by their position (the digit). Whatever
// the desktop offers behind them; a desktop that offers nothing grabs nothing.
class GlobalKeys : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the desktop lets this session have the keys at all: pending while it is still being
    // asked (the portal answers later), unavailable where it never will.
    enum class Availability { pending, available, unavailable };
    virtual Availability availability() const { return Availability::available; }

    // Releases every key held so far, then takes the given positions (1 to 9). Returns the
    // positions actually taken: another program may hold some of them.
    virtual QList<int> grab(const QList<int> &positions) = 0;

Q_SIGNALS:
    // A taken key was pressed (held keys repeating are not presses).
    void pressed(int position);
    // availability() changed.
    void availabilityChanged();
};

// Takes no key.
class NoGlobalKeys final : public GlobalKeys {
    Q_OBJECT

public:
    using GlobalKeys::GlobalKeys;
    Availability availability() const override { return Availability::unavailable; }
    QList<int> grab(const QList<int> &) override { return {}; }
};

} // namespace Quorvel
