// Request 101 "RemoteSQL": the maintenance scripts of the configuration, as a
// RemoteSql document (items with ID, INFO and SQL), possibly empty.
#include "sync/kinds.h"
#include "tools/supplier-sim/handlers.h"

namespace
{
SimReply remoteSql(const SimRequest &request)
{
    XmlDocumentPtr doc = NewXmlDocument();
    pugi::xml_node root = doc->Dom().append_child("RemoteSql");
    for (const SimScript &s : request.context.Config().scripts) {
        pugi::xml_node item = root.append_child("items");
        SetXmlText(item.append_child("ID"), QString::number(s.id));
        SetXmlText(item.append_child("INFO"), s.info);
        SetXmlText(item.append_child("SQL"), s.sql);
    }
    return SimReply::Data(
        QStringLiteral("Systémové operace: %1 skriptů.").arg(request.context.Config().scripts.size()), doc,
        QStringLiteral("remotesql.xml"));
}
} // namespace

ORBELIN_SIM_HANDLER(remoteSql, {akRemoteSql, SimTakes::MessageOnly, &remoteSql});
