/*
 * Checks and describes a results server's connection string without opening a connection. Each
 * public method has libpq parse the string afresh and works on the keys found, so a URI and a
 * key=value list are treated alike.
 */
#include "records/postgres/ConnectionText.h"

#include <libpq-fe.h>

#include <map>
#include <memory>

namespace vantrel {

namespace {

// The keys that libpq found in the string, with their values.
std::optional<std::map<std::string, std::string>> Parsed(const std::string& conninfo)
{
    // libpq allocates both the message and the option list, and each has its own release function.
    // Freeing a null message is harmless.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    // libpq's message may quote the string, password and all: not kept.
    PQfreemem(error);
    if (!options)
        return std::nullopt;
    const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> owned(options, PQconninfoFree);
    std::map<std::string, std::string> keys;
    // The list holds every option libpq knows, with a null value for those the string leaves out.
    // Empty values are dropped too, so "password=" counts as no password.
    for (const PQconninfoOption* option = options; option->keyword; ++option)
        if (option->val && *option->val)
            keys[option->keyword] = option->val;
    return keys;
}

} // namespace

std::optional<std::string> ConnectionText::Refusal(const std::string& conninfo)
{
    // libpq would take an empty string for its defaults (the local socket,
    // the login's name): a server named by no one.
    if (conninfo.empty())
        return "No results server is named: give a libpq URI (postgresql://USER@HOST:PORT/DATABASE), "
               "key=value list or service=NAME.";
    const auto keys = Parsed(conninfo);
    if (!keys)
        return "The results server's connection string does not read as a libpq URI "
               "(postgresql://USER@HOST:PORT/DATABASE), key=value list or service=NAME.";
    if (HoldsPassword(conninfo))
        return "The results server's connection string holds a password, which is not taken: put the "
               "password in ~/.pgpass (or the file PGPASSFILE names) or in a libpq service file "
               "(PGSERVICEFILE) and give the string without it.";
    return std::nullopt;
}

bool ConnectionText::HoldsPassword(const std::string& conninfo)
{
    // An unreadable string gives false here, which is why Refusal tests for that first.
    const auto keys = Parsed(conninfo);
    return keys && keys->count("password");
}

// Picks out the parts that may be shown, so a password or any other option stays out. A service
// name hides the rest, and host is preferred to hostaddr. With only host=db.line3 and port=5432
// the result is "db.line3:5432".
std::string ConnectionText::Shown(const std::string& conninfo)
{
    const auto keys = Parsed(conninfo);
    if (!keys)
        return "an unreadable connection string";
    const auto value = [&](const char* key) {
        const auto found = keys->find(key);
        return found == keys->end() ? std::string() : found->second;
    };
    if (!value("service").empty())
        return "service=" + value("service");
    std::string shown = value("user").empty() ? "" : value("user") + "@";
    shown += value("host").empty() ? value("hostaddr") : value("host");
    if (!value("port").empty())
        shown += ":" + value("port");
    if (!value("dbname").empty())
        shown += "/" + value("dbname");
    return shown.empty() ? "the default server" : shown;
}

} // namespace vantrel
