/*
 * Holds the driver's two lookup tables and runs a decode through them. Both are function-local
 * statics, created on first use, so registrars in other source files can fill them in whatever
 * order those files are initialized. Registering a name again replaces its entry.
 */
#include "driver/DriverRegistry.h"

#include "core/records/PomeletJSON.h"

#include <stdexcept>

namespace pomelet::driver {

std::map<std::string, DecodeFunction> &decoders()
{
    static std::map<std::string, DecodeFunction> table;
    return table;
}

std::map<std::string, Command> &commands()
{
    static std::map<std::string, Command> table;
    return table;
}

bool registerDecoder(const std::string &name, DecodeFunction decode)
{
    decoders()[name] = std::move(decode);
    return true;
}

bool registerCommand(const std::string &name, std::string usage, CommandFunction run)
{
    commands()[name] = Command{std::move(usage), std::move(run)};
    return true;
}

std::string decodeAndReencode(const std::string &type, const std::string &input)
{
    // find() is used because operator[] would insert an empty decoder for an unknown name.
    const auto it = decoders().find(type);
    if (it == decoders().end())
        throw std::invalid_argument("unknown type " + type);
    const Json document = PomeletJSON::parse(input);
    return PomeletJSON::encodeCompact(it->second(document)) + "\n";
}

} // namespace pomelet::driver
