/*
 * Forwards connection calls to the owned database object, which attaches with the credentials read
 * from the settings.
 */
#include "sync/session.h"

#include "core/settings.h"
#include "fb/database.h"

Session::Session() : m_database(std::make_unique<fb::Database>())
{
}

Session::~Session() = default;

bool Session::isConnected() const
{
    return m_database->isConnected();
}

void Session::attach(const QString &name)
{
    m_database->attach(name, GetDatabaseCredentials());
}

void Session::detach()
{
    m_database->detach();
}
