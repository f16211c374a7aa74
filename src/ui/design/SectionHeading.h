#pragma once

#include <QWidget>

#include <optional>

namespace Quorvel {

// A section's title in sans 22 medium and, only when given, a detail line 8 pixels below it.
class SectionHeading : public QWidget {
    Q_OBJECT

public:
    SectionHeading(const QString &title, const std::optional<QString> &detail, QWidget *parent = nullptr);
};

// A centred symbol, title and detail for a list with nothing in it, padded 48 on every side.
class EmptyState : public QWidget {
    Q_OBJECT

public:
    EmptyState(const QString &icon, const QString &title, const QString &detail, QWidget *parent = nullptr);
};

} // namespace Quorvel
