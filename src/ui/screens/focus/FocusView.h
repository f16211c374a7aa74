#pragma once

#include "model/Enums.h"
#include "ui/screens/focus/AddDomainSheet.h"
#include "ui/shell/FeaturePage.h"

#include <QPointer>

#include <array>
#include <optional>

class QVBoxLayout;

namespace Quorvel {

class FocusEdits;
class LibraryState;
class MetricCard;
class QuorvelSwitch;

// The focus screen: the active mode's allowed, blocked and confirm-first domains, its autoplay
// switch and figures. Every draw reads the store; every change goes through it.
class FocusView : public FeaturePage {
    Q_OBJECT

public:
    FocusView(LibraryState &library, FocusEdits &focus, QWidget *parent = nullptr);

    // The list the open sheet adds to, and the sheet's text (kept when the sheet is dismissed).
    std::optional<FocusRuleKind> editorKind() const { return m_editorKind; }
    QString newDomain() const { return m_newDomain; }
    AddDomainSheet *sheet() const { return m_sheet; }

private:
    struct ListCard {
        FocusRuleKind kind;
        QString icon;
        QVBoxLayout *rows = nullptr;
        QWidget *add = nullptr;
        QList<QWidget *> removes;
        QStringList shown;
        bool drawn = false;
    };

    QWidget *buildListCard(ListCard &card, const QString &title);
    void redraw();
    void fillRows(ListCard &card, const QStringList &domains);
    void openSheet(FocusRuleKind kind);

    LibraryState &m_library;
    FocusEdits &m_focus;
    std::optional<FocusRuleKind> m_editorKind;
    QString m_newDomain;
    QPointer<AddDomainSheet> m_sheet;
    std::array<MetricCard *, 4> m_figures {};
    std::array<ListCard, 3> m_lists;
    QuorvelSwitch *m_autoplay = nullptr;
};

} // namespace Quorvel
