#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace Quorvel {

class TokenLabel;

// The scaffold of the workspace and feature screens: a scrolling page with a large title, a
// subtitle and the screen's content below, its paddings scaled by the density. Tab and Shift+Tab
// go through the page's controls in the order the page shows them, whenever they were made.
class FeaturePage : public QScrollArea {
    Q_OBJECT

public:
    FeaturePage(const QString &title, const QString &subtitle, QWidget *parent = nullptr);

    QVBoxLayout *contentLayout() const { return m_content; }
    QString title() const;
    QString subtitle() const;
    // For screens whose subtitle follows the library.
    void setSubtitle(const QString &subtitle);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void applyDensity();

    QWidget *m_page;
    QVBoxLayout *m_column;
    QVBoxLayout *m_content;
    TokenLabel *m_title;
    TokenLabel *m_subtitle;
};

} // namespace Quorvel
