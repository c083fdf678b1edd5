// The driver's tables: the records `decode TYPE` knows and the sub-commands. Each source file
// of the driver registers its own entries with a static registrar, so adding a record or a
// command touches no shared file.
#pragma once

#include "core/records/JsonValue.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pomelet::driver {

// Reads a parsed document and returns the value re-encoded by its own writer.
using DecodeFunction = std::function<Json(const Json &)>;
// Receives the arguments after the command's name; returns the exit code.
using CommandFunction = std::function<int(const std::vector<std::string> &args)>;

struct Command
{
    std::string usage;
    CommandFunction run;
};

std::map<std::string, DecodeFunction> &decoders();
std::map<std::string, Command> &commands();

bool registerDecoder(const std::string &name, DecodeFunction decode);
bool registerCommand(const std::string &name, std::string usage, CommandFunction run);

// For records with `static T fromJson(const JsonValue &)` and `Json toJson() const`.
template <class T>
bool registerRecord(const std::string &name)
{
    return registerDecoder(name,
                           [](const Json &json) { return T::fromJson(JsonValue(json)).toJson(); });
}

// The decode command on one input text: compact JSON and a newline, or throws the
// reader's DecodingError or the writer's EncodingError.
std::string decodeAndReencode(const std::string &type, const std::string &input);

} // namespace pomelet::driver
