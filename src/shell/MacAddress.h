#pragma once
// The machine's MAC address, the client id the cloud services are told.

#include <QList>
#include <QString>

// A network adapter as the client id sees it.
struct TNetAdapter {
    QString Name;
    QString Address;  // six upper-case hexadecimal pairs joined by "-"
    bool Up = false;
    bool Loopback = false;
    bool Physical = false;  // a device stands behind it (no bridge, tunnel, veth...)
};
QList<TNetAdapter> ListNetAdapters();
// The address of the first adapter by name that is physical and up; failing that, of
// the first adapter by name with an address; empty when there is none. Loopback and
// all-zero addresses never count. The order by name keeps the choice stable across
// boots, whatever order the system lists the adapters in.
QString ChooseMacAddress(QList<TNetAdapter> adapters);
// ChooseMacAddress over this machine's adapters; empty when anything fails.
QString GetFirstMacAddress();
