#pragma once
// One installation of a tablet app (the blackboard app or the as-built app) to which
// the program delivers blackboard packages and as-built data, as the installation
// source lists it.

#include <QList>
#include <QString>
#include <memory>

class TPairingInfo {
public:
    TPairingInfo() = default;
    TPairingInfo(const QString& appId, const QString& pairingKey, const QString& serialId,
                 const QList<int>& priorityKokubanTypes = {});

    // The installation's id at the cloud service (the upload request's "app_id").
    const QString& AppId() const { return FAppId; }
    // Opaque key of the installation; the construction cache records deliveries under it.
    const QString& PairingKey() const { return FPairingKey; }
    // Shown to the user; the identity under which memo, group and order are stored.
    const QString& SerialId() const { return FSerialId; }
    void SetSerialId(const QString& serialId) { FSerialId = serialId; }
    // Blackboard type ids the installation's app prefers, ascending, each once.
    const QList<int>& PriorityKokubanTypes() const { return FPriorityKokubanList; }
    void SetPriorityKokubanTypes(const QList<int>& types);

private:
    QString FAppId;
    QString FPairingKey;
    QString FSerialId;
    QList<int> FPriorityKokubanList;
};

// The installations of one listing. Shared ownership: the wizard that listed them and
// the workers it hands chosen ones to keep them alive; identity is the pointer.
using TPairingInfoPtr = std::shared_ptr<TPairingInfo>;
using TPairingInfoArray = QList<TPairingInfoPtr>;
