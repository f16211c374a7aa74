#pragma once

#include "core/StorePorts.h"

#include <QHash>
#include <QObject>
#include <QUuid>

namespace Quorvel {

class GlobalKeys;

// Gives the first nine modes that are not archived the keys Ctrl+Alt+1 … 9 in library order,
// and hands the pressed key's mode to the store's action. A key another program holds maps to no
// mode; the later modes keep their own numbers.
class GlobalHotKeyController final : public QObject, public HotKeyRegistrar {
    Q_OBJECT

public:
    explicit GlobalHotKeyController(GlobalKeys &keys, QObject *parent = nullptr);

    void update(const QList<WorkMode> &modes, std::function<void(const QUuid &)> action) override;
    // The key at this position was pressed.
    void trigger(int position);

private:
    GlobalKeys &m_keys;
    QHash<int, QUuid> m_modeIDs;
    std::function<void(const QUuid &)> m_action;
};

} // namespace Quorvel
