#pragma once

#include <QObject>

namespace Quorvel {

// What the desktop says about the look it wants: a dark colour scheme and reduced motion. Both
// read false until the desktop has answered, and whenever it cannot.
class SystemAppearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool prefersDark() const = 0;
    virtual bool reducesMotion() const = 0;

Q_SIGNALS:
    void changed();
};

// For screens built without a desktop (tests, the gallery): a fixed answer that can be changed.
class FixedSystemAppearance : public SystemAppearance {
    Q_OBJECT

public:
    explicit FixedSystemAppearance(bool prefersDark = false, bool reducesMotion = false, QObject *parent = nullptr);

    bool prefersDark() const override { return m_prefersDark; }
    bool reducesMotion() const override { return m_reducesMotion; }
    void set(bool prefersDark, bool reducesMotion);

private:
    bool m_prefersDark;
    bool m_reducesMotion;
};

} // namespace Quorvel
