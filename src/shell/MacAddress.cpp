/*
 * Picks one hardware address that identifies the machine. ListNetAdapters gathers the facts about
 * each interface, and ChooseMacAddress decides from the list it is handed, without asking the
 * system, so the choice can be made on any given list.
 */
#include "shell/MacAddress.h"

#include <QFileInfo>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <algorithm>

QList<TNetAdapter> ListNetAdapters()
{
    QList<TNetAdapter> adapters;
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        TNetAdapter adapter;
        adapter.Name = iface.name();
        // "0a:1b" becomes "0A-1B", the form the pattern in ChooseMacAddress accepts; an interface
        // without an address stays empty and is rejected there.
        adapter.Address = iface.hardwareAddress().toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        adapter.Up = iface.flags().testFlag(QNetworkInterface::IsUp);
        adapter.Loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack);
        // A device behind it makes an interface physical; bridges, tunnels, veth and
        // the like have none.
        adapter.Physical = QFileInfo::exists(QStringLiteral("/sys/class/net/%1/device").arg(iface.name()));
        adapters << adapter;
    }
    return adapters;
}

QString ChooseMacAddress(QList<TNetAdapter> adapters)
{
    // Names compare character by character, so "eth10" comes before "eth2".
    std::sort(adapters.begin(), adapters.end(),
              [](const TNetAdapter& a, const TNetAdapter& b) { return a.Name < b.Name; });
    const auto usable = [](const TNetAdapter& a) {
        static const QRegularExpression pattern(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"));
        return !a.Loopback && a.Address != QLatin1String("00-00-00-00-00-00") && pattern.match(a.Address).hasMatch();
    };
    for (const TNetAdapter& a : adapters)
        if (usable(a) && a.Physical && a.Up)
            return a.Address;
    // The second pass drops only the physical and up conditions; usable still applies.
    for (const TNetAdapter& a : adapters)
        if (usable(a))
            return a.Address;
    return QString();
}

QString GetFirstMacAddress()
{
    try {
        return ChooseMacAddress(ListNetAdapters());
    } catch (...) {
    }
    return QString();
}
