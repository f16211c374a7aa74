#pragma once

#include "model/Enums.h"
#include "ui/design/BrandIconView.h"
#include "ui/design/Pill.h"

namespace Quorvel {

// A state shown as a symbol and a title; positive pills stand out on the primary fill.
class StatusPill : public Pill {
    Q_OBJECT

public:
    StatusPill(const QString &title, const QString &systemImage, bool positive, QWidget *parent = nullptr);
    void setPositive(bool positive) { setFill(positive ? Fill::positive : Fill::neutral); }
    QString systemImage() const { return m_systemImage; }
    void setSystemImage(const QString &systemImage);

protected:
    QSizeF leadingSize() const override;
    void paintLeading(QPainter &painter, const QRectF &box, const QColor &ink) const override;

private:
    QString m_systemImage;
};

// A browser's logo and name, positive when it is the one in use.
class BrowserStatusPill : public Pill {
    Q_OBJECT

public:
    BrowserStatusPill(BrowserKind browser, bool positive, QWidget *parent = nullptr);
    void setPositive(bool positive) { setFill(positive ? Fill::positive : Fill::neutral); }

protected:
    QSizeF leadingSize() const override;
    void paintLeading(QPainter &painter, const QRectF &box, const QColor &ink) const override;

private:
    BrandIconView::Content m_icon;
};

// A tab's role, in the surrounding text colour.
class RolePill : public Pill {
    Q_OBJECT

public:
    explicit RolePill(TabRole role, QWidget *parent = nullptr);

protected:
    QSizeF leadingSize() const override;
    void paintLeading(QPainter &painter, const QRectF &box, const QColor &ink) const override;

private:
    TabRole m_role;
};

} // namespace Quorvel
